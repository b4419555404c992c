#pragma once

#include <string>
#include <string_view>

namespace orvel::utf8 {

// True when the bytes are well-formed UTF-8 (NUL included, no surrogates, no overlong forms).
bool valide(std::string_view octets);

// The bytes read as UTF-8, each ill-formed sequence (its maximal subpart) becoming U+FFFD.
std::string avecRemplacement(std::string_view octets);

}  // namespace orvel::utf8
