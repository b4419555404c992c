#pragma once

#include <optional>
#include <string>

namespace orvel::documents {

// The proposed file name carried by the x-nom-fichier header: percent-encoded UTF-8. Empty when
// the header is absent or holds anything but tab and visible ASCII; "%" and two hexadecimal
// digits give a byte, everything else (a lone "%" too) is kept, and ill-formed UTF-8 becomes
// U+FFFD.
std::string nomProposeDepuisEntete(const std::optional<std::string>& valeur);

}  // namespace orvel::documents
