/*
 * Checks the incoming message queue: sizes in UTF-16 units for text and in bytes for binary, a
 * signal on the first add and again only after a read empties the queue, ordered batch reads, and
 * a total drop once capacity is passed.
 */
#include <gtest/gtest.h>

#include "pair/file_entrante.hpp"

using namespace orvel::pair;

TEST(PairFileEntrante, CompteEnUnitesUtf16) {
  EXPECT_EQ(FileEntrante::unitesDe({"abc", false}), 3u);
  // "élève" takes 7 UTF-8 bytes but 5 UTF-16 units; the emoji is 4 bytes and a surrogate pair of 2
  // units.
  EXPECT_EQ(FileEntrante::unitesDe({"élève", false}), 5u);
  EXPECT_EQ(FileEntrante::unitesDe({"😀", false}), 2u);
  EXPECT_EQ(FileEntrante::unitesDe({"😀", true}), 4u);  // bytes for binary data
}

TEST(PairFileEntrante, SignaleUneFoisPuisApresChaqueLectureComplete) {
  FileEntrante f(1'000);
  EXPECT_EQ(f.ajouter({"a", false}), FileEntrante::Ajout::ASignaler);
  EXPECT_EQ(f.ajouter({"b", false}), FileEntrante::Ajout::DejaSignale);
  auto lot = f.lire(100);
  ASSERT_EQ(lot.messages.size(), 2u);
  EXPECT_EQ(lot.messages[0].contenu, "a");
  EXPECT_FALSE(lot.reste);
  EXPECT_EQ(f.ajouter({"c", false}), FileEntrante::Ajout::ASignaler);
}

TEST(PairFileEntrante, LitParLotsSansPerdreNiReordonner) {
  FileEntrante f(1'000);
  for (int i = 0; i < 10; ++i) f.ajouter({std::string(30, static_cast<char>('a' + i)), false});
  std::string tout;
  int lectures = 0;
  for (bool reste = true; reste; ++lectures) {
    auto lot = f.lire(100);
    EXPECT_FALSE(lot.messages.empty());
    for (auto& m : lot.messages) tout += m.contenu.front();
    reste = lot.reste;
    // Still told to read: no new signal comes while messages wait.
    if (reste) {
      EXPECT_EQ(f.ajouter({"", false}), FileEntrante::Ajout::DejaSignale);
    }
  }
  EXPECT_EQ(tout.substr(0, 10), "abcdefghij");
  // Batches of 100 units take three 30-unit messages, so ten need reads of 3, 3, 3 and 1; the
  // zero-unit messages added meanwhile come after j, hence only the first ten letters are
  // compared.
  EXPECT_EQ(lectures, 4);
  EXPECT_EQ(f.unites(), 0u);
  // A message larger than a batch still comes out, alone.
  f.ajouter({std::string(500, 'z'), false});
  EXPECT_EQ(f.lire(100).messages.size(), 1u);
}

TEST(PairFileEntrante, AuDelaDeLaCapaciteToutEstLacheEtPlusRienNEntre) {
  FileEntrante f(100);
  EXPECT_NE(f.ajouter({std::string(60, 'x'), false}), FileEntrante::Ajout::Debordement);
  EXPECT_NE(f.ajouter({std::string(40, 'x'), false}), FileEntrante::Ajout::Debordement);  // exactly full
  // 60 + 40 fill the 100 units exactly; one more unit overflows, which empties the queue and keeps
  // refusing every later add.
  EXPECT_EQ(f.ajouter({"x", false}), FileEntrante::Ajout::Debordement);
  EXPECT_EQ(f.unites(), 0u);
  EXPECT_EQ(f.ajouter({"x", false}), FileEntrante::Ajout::Debordement);
  EXPECT_TRUE(f.lire(100).messages.empty());
}
