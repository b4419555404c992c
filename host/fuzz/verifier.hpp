#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace orvel::fuzz {

// A broken property stops the run with the input kept, like a crash.
inline void verifier(bool condition) {
  if (!condition) std::abort();
}

inline std::string_view texte(const unsigned char* donnees, std::size_t taille) {
  return {reinterpret_cast<const char*>(donnees), taille};
}

}  // namespace orvel::fuzz
