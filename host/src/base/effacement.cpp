// Every block the program frees is overwritten first. A decrypted map, a password argument or an
// answer's text pass through many strings and JSON values; wiping at each owner would miss some,
// and the heap keeps freed memory for reuse. Every allocation goes through malloc so that its
// usable size is known when it is freed.
#include <malloc.h>
#include <string.h>

#include <cstdlib>
#include <new>

namespace {

void* allouer(std::size_t taille) {
  if (void* p = std::malloc(taille ? taille : 1)) return p;
  throw std::bad_alloc();
}

void* allouerAligne(std::size_t taille, std::align_val_t alignement) {
  const auto a = static_cast<std::size_t>(alignement);
  void* p = nullptr;
  if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, taille ? taille : 1) != 0) throw std::bad_alloc();
  return p;
}

void liberer(void* p) noexcept {
  if (!p) return;
  explicit_bzero(p, malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return allouer(n); }
void* operator new[](std::size_t n) { return allouer(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) { return allouerAligne(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allouerAligne(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return allouerAligne(n, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
  return operator new(n, a, t);
}

void operator delete(void* p) noexcept { liberer(p); }
void operator delete[](void* p) noexcept { liberer(p); }
void operator delete(void* p, std::size_t) noexcept { liberer(p); }
void operator delete[](void* p, std::size_t) noexcept { liberer(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { liberer(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { liberer(p); }
void operator delete(void* p, std::align_val_t) noexcept { liberer(p); }
void operator delete[](void* p, std::align_val_t) noexcept { liberer(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { liberer(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { liberer(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { liberer(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { liberer(p); }
