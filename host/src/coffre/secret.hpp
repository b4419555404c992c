#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/resultat.hpp"

// Memory for secrets: keys live in libsodium's guarded allocations; plain texts in buffers that
// are overwritten with zeros before their memory goes back to the allocator.
namespace orvel::coffre {

void effacer(void* donnees, std::size_t taille);

// A 32-byte key in guarded memory (guard pages, locked when the system allows it), wiped on release.
class CleSecrete {
 public:
  static constexpr std::size_t taille = 32;

  static Resultat<CleSecrete> allouer();    // zeros
  static Resultat<CleSecrete> aleatoire();  // from the system's random source

  CleSecrete(CleSecrete&& autre) noexcept : octets_(std::exchange(autre.octets_, nullptr)) {}
  CleSecrete& operator=(CleSecrete&& autre) noexcept;
  CleSecrete(const CleSecrete&) = delete;
  CleSecrete& operator=(const CleSecrete&) = delete;
  ~CleSecrete();

  unsigned char* data() { return octets_; }
  const unsigned char* data() const { return octets_; }
  bool operator==(const CleSecrete& autre) const;

 private:
  explicit CleSecrete(unsigned char* octets) : octets_(octets) {}
  unsigned char* octets_;
};

// A plain-text buffer of fixed size, left uninitialised (it is about to be overwritten) and wiped
// on release.
class TamponSecret {
 public:
  explicit TamponSecret(std::size_t taille) : octets_(new unsigned char[taille]), taille_(taille) {}
  TamponSecret(TamponSecret&&) noexcept = default;
  TamponSecret& operator=(TamponSecret&&) = delete;
  ~TamponSecret() { effacer(octets_.get(), taille_); }
  unsigned char* data() { return octets_.get(); }
  std::size_t size() const { return taille_; }

 private:
  std::unique_ptr<unsigned char[]> octets_;
  std::size_t taille_;
};

template <class T>
struct AllocateurEffacant {
  using value_type = T;
  AllocateurEffacant() = default;
  template <class U>
  AllocateurEffacant(const AllocateurEffacant<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) {
    effacer(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const AllocateurEffacant<U>&) const { return true; }
};

// Plain bytes that are secret: a serialised entry map, a normalised recovery code.
using OctetsSecrets = std::vector<unsigned char, AllocateurEffacant<unsigned char>>;
using TexteSecret = std::basic_string<char, std::char_traits<char>, AllocateurEffacant<char>>;

}  // namespace orvel::coffre
