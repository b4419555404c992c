/*
 * Reads and writes the vault file's JSON envelope: a format tag and version, the derivation
 * parameters, two sealed access keys, and the content's nonce and Base64 data. Reading parses
 * strictly, keeping only the members the format names. It requires each member once and of its
 * type, then bounds the derivation cost. Reading in place takes the content's Base64 from the end
 * of the file without copying it, and accepts it only when the header around it rewrites byte for
 * byte. Every writer goes through ecrireDans, in one fixed member order. serialiserEntrees writes
 * an object of strings as canonical text.
 */
#include "coffre/format.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>

#include "coffre/base64.hpp"
#include "coffre/lecture_json.hpp"

namespace orvel::coffre::format {

namespace {

using lecture_json::Valeur;
using Type = Valeur::Type;

// The members the format names, by depth; all others are checked as JSON and dropped.
bool membreDuFormat(std::string_view nom, int profondeur) {
  // Each row holds the names for one depth and is padded with empty views: five names at the root,
  // seven one level down, and three inside a sealed key.
  static constexpr std::array<std::array<std::string_view, 7>, 3> noms = {{
      {"format", "version", "derivation", "acces", "contenu"},
      {"memoire_kio", "iterations", "parallelisme", "mot_de_passe", "secours", "nonce", "donnees"},
      {"sel", "nonce", "cle"},
  }};
  // Depths past the third hold no format member. An empty name would otherwise match the padding
  // of a row.
  if (profondeur >= static_cast<int>(noms.size()) || nom.empty()) return false;
  for (std::string_view n : noms[profondeur])
    if (n == nom) return true;
  return false;
}

// A named member, present once and of the given type.
const Valeur* exiger(const Valeur* objet, std::string_view nom, Type type) {
  // A missing parent gives null again, so callers chain lookups and check once at the end.
  if (!objet) return nullptr;
  const lecture_json::Membre* m = objet->membre(nom);
  // A repeated member is refused rather than resolved to one of its copies.
  if (!m || m->repete || m->valeur.type != type) return nullptr;
  return &m->valeur;
}

std::optional<std::uint32_t> naturel32(const Valeur* v) {
  // Only a value whose natural reading is set and fits 32 bits passes: 4294967295 is accepted,
  // 4294967296 gives nothing.
  if (!v || !v->naturel || *v->naturel > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*v->naturel);
}

// All three texts are required, and they are kept as read, still Base64.
std::optional<CleScellee> lireCleScellee(const Valeur* objet) {
  const Valeur* sel = exiger(objet, "sel", Type::Texte);
  const Valeur* nonce = exiger(objet, "nonce", Type::Texte);
  const Valeur* cle = exiger(objet, "cle", Type::Texte);
  if (!sel || !nonce || !cle) return std::nullopt;
  return CleScellee{sel->texte, nonce->texte, cle->texte};
}

void ecrireMembreTexte(std::string& s, std::string_view nom, std::string_view valeur) {
  lecture_json::ecrireTexte(s, nom);
  s.push_back(':');
  lecture_json::ecrireTexte(s, valeur);
}

void ecrireMembreNombre(std::string& s, std::string_view nom, std::uint32_t valeur) {
  lecture_json::ecrireTexte(s, nom);
  s.push_back(':');
  s.append(std::to_string(valeur));
}

void ecrireCleScellee(std::string& s, std::string_view nom, const CleScellee& c) {
  lecture_json::ecrireTexte(s, nom);
  s.append(":{");
  ecrireMembreTexte(s, "sel", c.sel);
  s.push_back(',');
  ecrireMembreTexte(s, "nonce", c.nonce);
  s.push_back(',');
  ecrireMembreTexte(s, "cle", c.cle);
  s.push_back('}');
}

// The length of a string literal as ecrireTexte writes it.
std::size_t tailleEchappee(std::string_view texte) {
  std::size_t taille = texte.size() + 2;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    i += lecture_json::segmentSimple(texte.data() + i, texte.size() - i, false);
    if (i == texte.size()) break;
    const auto u = static_cast<unsigned char>(texte[i]);
    if (u == '"' || u == '\\' || u == '\b' || u == '\f' || u == '\n' || u == '\r' || u == '\t') taille += 1;
    else taille += 5;
  }
  return taille;
}

}  // namespace

// The refusal carries a human-readable reason besides its code.
Resultat<Fichier, Refus> lireFichierMotive(std::string_view octets) {
  const auto illisible = [](std::string_view raison) { return Refus{Erreur::FichierIllisible, raison}; };

  // The header first: a file from a newer program is recognised even if the rest differs.
  std::optional<Valeur> racine = lecture_json::analyser(octets, membreDuFormat);
  if (!racine) return illisible("pas un texte JSON strict (syntaxe, UTF-8 ou valeur en trop)");
  if (racine->type != Type::Objet) return illisible("la racine n'est pas un objet");
  const Valeur* etiquette = exiger(&*racine, "format", Type::Texte);
  const std::optional<std::uint32_t> version = naturel32(exiger(&*racine, "version", Type::Nombre));
  if (!etiquette || !version) return illisible("format ou version absent, répété ou mal typé");
  if (etiquette->texte != etiquetteFormat) return illisible("étiquette de format inconnue");
  // A known format of another version is refused with its own code, not as unreadable.
  if (*version != versionEcrite) return Refus{Erreur::VersionInconnue, "version non prise en charge"};

  const Valeur* derivation = exiger(&*racine, "derivation", Type::Objet);
  const Valeur* acces = exiger(&*racine, "acces", Type::Objet);
  const Valeur* contenu = exiger(&*racine, "contenu", Type::Objet);
  if (!derivation || !acces || !contenu) return illisible("derivation, acces ou contenu absent, répété ou mal typé");

  const auto memoire = naturel32(exiger(derivation, "memoire_kio", Type::Nombre));
  const auto iterations = naturel32(exiger(derivation, "iterations", Type::Nombre));
  const auto parallelisme = naturel32(exiger(derivation, "parallelisme", Type::Nombre));
  if (!memoire || !iterations || !parallelisme) return illisible("paramètre de dérivation absent, répété ou mal typé");
  auto motDePasse = lireCleScellee(exiger(acces, "mot_de_passe", Type::Objet));
  auto secours = lireCleScellee(exiger(acces, "secours", Type::Objet));
  if (!motDePasse || !secours) return illisible("voie d'accès absente, répétée ou mal typée");
  const Valeur* nonce = exiger(contenu, "nonce", Type::Texte);
  const Valeur* donnees = exiger(contenu, "donnees", Type::Texte);
  if (!nonce || !donnees) return illisible("nonce ou données du contenu absent, répété ou mal typé");

  // Bounds before any derivation: they cap what a file can cost.
  if (*memoire > memoireKioMaximale || *iterations > iterationsMaximales ||
      *parallelisme > parallelismeMaximal)
    return illisible("paramètres de dérivation au-delà des bornes");

  // The parsed tree is a local about to be dropped, so the content's Base64 is moved out of it
  // rather than copied.
  return Fichier{{*memoire, *iterations, *parallelisme},
                 std::move(*motDePasse),
                 std::move(*secours),
                 {nonce->texte, std::move(const_cast<Valeur*>(donnees)->texte)}};
}

Resultat<Fichier> lireFichier(std::string_view octets) {
  auto lu = lireFichierMotive(octets);
  if (lu) return std::move(lu).valeur();
#ifndef NDEBUG
  // Debug builds print the reason, and every build returns only the code.
  std::cerr << "fichier refusé (" << code(lu.erreur().code) << ") : " << lu.erreur().raison << std::endl;
#endif
  return lu.erreur().code;
}

std::optional<FichierEnPlace> lireEnteteEnPlace(std::string_view octets, std::size_t lus) {
  static constexpr std::string_view avant = "\"donnees\":\"", apres = "\"}}";
  // As this program writes it, the content's Base64 runs from the first such member to the end.
  const std::size_t debut = octets.substr(0, lus).find(avant);
  // The file must end with the content's closing, and both markers must fit without overlapping.
  if (debut == std::string_view::npos || !octets.ends_with(apres) || debut + avant.size() + apres.size() > octets.size())
    return std::nullopt;
  const std::size_t finEntete = debut + avant.size();
  // The header is every byte up to the data's opening quotation mark, closed at once by "}}"
  // around empty data.
  std::string entete(octets.substr(0, finEntete));
  entete.append(apres);
  // Written back byte for byte, the header around an empty content proves the Base64 at the end
  // is the content's and nothing else's.
  auto lu = lireFichierMotive(entete);
  // Any header this program would not write, such as extra spacing, another member order or a
  // dropped unknown member, fails the comparison, and the caller falls back to a full read.
  if (!lu || !lu.valeur().contenu.donnees.empty() || ecrireFichier(lu.valeur()) != entete) return std::nullopt;
  // The data and the whole file are views into octets, which must outlive the result.
  return FichierEnPlace{std::move(lu).valeur(), octets.substr(finEntete, octets.size() - finEntete - apres.size()),
                        octets};
}

Resultat<FichierEnPlace> lireFichierEnPlace(std::string_view octets) {
  // The fallback reads the whole file as JSON. It leaves the in-place data empty, so
  // ouvrirContenuEnTexte makes no second attempt.
  if (auto enPlace = lireEnteteEnPlace(octets, octets.size())) return std::move(*enPlace);
  auto lu = lireFichier(octets);
  if (!lu) return lu.erreur();
  return FichierEnPlace{std::move(lu).valeur(), std::nullopt, octets};
}

namespace {

// Writes the file around its content, whose two members `ecrireContenu` appends.
template <class F>
void ecrireDans(std::string& s, const ParametresDerivation& derivation, const CleScellee& motDePasse,
                const CleScellee& secours, std::size_t tailleContenu, F ecrireContenu) {
  // Clearing keeps the buffer's memory for reuse. The 512 bytes reserved beyond the content are
  // for the text around it.
  s.clear();
  s.reserve(tailleContenu + 512);
  s.push_back('{');
  ecrireMembreTexte(s, "format", etiquetteFormat);
  s.push_back(',');
  ecrireMembreNombre(s, "version", versionEcrite);
  s.append(",\"derivation\":{");
  ecrireMembreNombre(s, "memoire_kio", derivation.memoireKio);
  s.push_back(',');
  ecrireMembreNombre(s, "iterations", derivation.iterations);
  s.push_back(',');
  ecrireMembreNombre(s, "parallelisme", derivation.parallelisme);
  s.append("},\"acces\":{");
  ecrireCleScellee(s, "mot_de_passe", motDePasse);
  s.push_back(',');
  ecrireCleScellee(s, "secours", secours);
  s.append("},\"contenu\":{");
  // The callback chooses how the content's two members are written: as text already Base64, as
  // bytes to encode, or nothing, leaving the header open.
  ecrireContenu(s);
  s.append("}}");
}

template <class F>
std::string ecrire(const ParametresDerivation& derivation, const CleScellee& motDePasse, const CleScellee& secours,
                   std::size_t tailleContenu, F ecrireContenu) {
  std::string s;
  ecrireDans(s, derivation, motDePasse, secours, tailleContenu, ecrireContenu);
  return s;
}

}  // namespace

std::string ecrireFichier(const Fichier& f) {
  // The data is already Base64 text, so its size is the reserve for the content.
  return ecrire(f.derivation, f.motDePasse, f.secours, f.contenu.donnees.size(), [&](std::string& s) {
    ecrireMembreTexte(s, "nonce", f.contenu.nonce);
    s.push_back(',');
    ecrireMembreTexte(s, "donnees", f.contenu.donnees);
  });
}

std::string ecrireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                          const CleScellee& secours, std::span<const unsigned char> nonceContenu,
                          std::span<const unsigned char> donneesChiffrees) {
  return ecrire(derivation, motDePasse, secours, base64::tailleEncodee(donneesChiffrees.size()), [&](std::string& s) {
    s.append("\"nonce\":\"");
    base64::encoderDans(s, nonceContenu);
    s.append("\",\"donnees\":\"");
    base64::encoderDans(s, donneesChiffrees);
    s.push_back('"');
  });
}

std::string ecrireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                          const CleScellee& secours, std::span<const unsigned char> nonceContenu,
                          std::size_t tailleScellee, const Sceller& sceller) {
  std::string fichier;
  ecrireFichierDans(fichier, derivation, motDePasse, secours, nonceContenu, tailleScellee, sceller);
  return fichier;
}

bool ecrireFichierDans(std::string& fichier, const ParametresDerivation& derivation, const CleScellee& motDePasse,
                       const CleScellee& secours, std::span<const unsigned char> nonceContenu,
                       std::size_t tailleScellee, const Sceller& sceller, const std::atomic<bool>* arret) {
  // The text around the content first, aside: the buffer is then sized once, and only what it
  // gains is zeroed, not the whole of it at every save.
  std::string entete;
  // The content size passed is 0: only the header and the nonce are written, and the data's
  // quotation mark stays open.
  ecrireDans(entete, derivation, motDePasse, secours, 0, [&](std::string& s) {
    s.append("\"nonce\":\"");
    base64::encoderDans(s, nonceContenu);
    s.append("\",\"donnees\":\"");
  });
  entete.resize(entete.size() - 2);  // the closing "}}", written after the content
  constexpr std::string_view fin = "\"}}";
  // The exact Base64 length of the sealed size fixes the buffer's final size before any piece is
  // written.
  const std::size_t tailleBase64 = base64::tailleEncodee(tailleScellee);
  fichier.resize(entete.size() + tailleBase64 + fin.size());
  std::copy(entete.begin(), entete.end(), fichier.begin());
  // A piece at a time, from a buffer that stays in the cache: the sealed bytes are never all held.
  const std::unique_ptr<unsigned char[]> morceau(new unsigned char[octetsParMorceauScelle]);
  char* texte = fichier.data() + entete.size();
  for (std::size_t fait = 0; fait < tailleScellee;) {
    // Once stopped, the buffer is left partly written and its bytes are no file.
    if (arret && arret->load(std::memory_order_acquire)) return false;
    const std::size_t n = std::min(octetsParMorceauScelle, tailleScellee - fait);
    // Each piece is sealed from its offset and encoded right after the previous one, at the
    // running text position.
    sceller(morceau.get(), fait, n);
    texte = base64::encoderVers(texte, std::span<const unsigned char>(morceau.get(), n));
    fait += n;
  }
  // The closing goes where the encoding ended, which is the end of the buffer sized above.
  std::copy(fin.begin(), fin.end(), texte);
  return true;
}

std::optional<CarteCanonique> CarteCanonique::verifier(std::string_view texte) {
  // A map gets this type only after the check passes.
  if (!lecture_json::estCarteCanonique(texte)) return std::nullopt;
  return CarteCanonique(texte);
}

Resultat<TexteSecret> serialiserEntrees(const nlohmann::json& entrees, std::size_t reserveEnFin) {
  // Only an object whose values are all strings can be written. Anything else is an internal
  // error, not a refusal of the user's data.
  if (!entrees.is_object()) return Erreur::Interne;
  // The exact size first: the plain map is written once into one buffer, never regrown.
  std::size_t taille = 2;
  for (const auto& [cle, valeur] : entrees.items()) {
    if (!valeur.is_string()) return Erreur::Interne;
    taille += tailleEchappee(cle) + tailleEchappee(valeur.get_ref<const std::string&>()) + 2;
  }
  TexteSecret s;
  s.reserve(taille + reserveEnFin);
  s.push_back('{');
  bool premier = true;
  // nlohmann's objects are ordered maps of std::string: ascending byte order of the keys.
  for (const auto& [cle, valeur] : entrees.get_ref<const nlohmann::json::object_t&>()) {
    if (!premier) s.push_back(',');
    premier = false;
    lecture_json::ecrireTexte(s, cle);
    s.push_back(':');
    lecture_json::ecrireTexte(s, valeur.get_ref<const std::string&>());
  }
  s.push_back('}');
  return s;
}

std::optional<nlohmann::json> analyserEntrees(std::string_view texte) {
  // The text is parsed back into an object of strings. Nothing is returned when it does not read
  // as one.
  return lecture_json::analyserObjetDeTextes(texte);
}

}  // namespace orvel::coffre::format
