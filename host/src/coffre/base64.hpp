#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Standard Base64 (RFC 4648 alphabet, "=" padding), read canonically only: no white space, the
// padding present, and the unused bits of the last character zero. Any other spelling of the same
// bytes is refused, so that a file has one written form. Only public bytes pass through here
// (salts, nonces, sealed bytes), so the coding need not run in constant time.
namespace orvel::coffre::base64 {

constexpr std::size_t tailleEncodee(std::size_t octets) { return (octets + 2) / 3 * 4; }
constexpr std::size_t tailleDecodeeMaximale(std::size_t caracteres) { return caracteres / 4 * 3; }

// Writes the Base64 text of the bytes at `sortie` (room for tailleEncodee) and answers its end.
char* encoderVers(char* sortie, std::span<const unsigned char> octets);
// Appends the Base64 text of the bytes.
void encoderDans(std::string& sortie, std::span<const unsigned char> octets);
std::string encoder(std::span<const unsigned char> octets);

// Writes the bytes into `sortie` (room for tailleDecodeeMaximale) and answers their number.
std::optional<std::size_t> decoderDans(std::string_view texte, unsigned char* sortie);
std::optional<std::vector<unsigned char>> decoder(std::string_view texte);

}  // namespace orvel::coffre::base64
