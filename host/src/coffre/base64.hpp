#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Standard Base64 (RFC 4648 alphabet, "=" padding), read canonically only: no white space, the
// padding present, and the unused bits of the last character zero. Any other spelling of the same
// bytes is refused, so that a file has one written form.
namespace orvel::coffre::base64 {

std::string encoder(std::span<const unsigned char> octets);
std::optional<std::vector<unsigned char>> decoder(std::string_view texte);

}  // namespace orvel::coffre::base64
