/*
 * Hashes a byte string in one OpenSSL call and spells the 32 result bytes as 64 hex digits. The
 * text overload only views its characters as bytes, so both overloads agree on the same content.
 */
#include "services/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tavrune {

std::string sha256Hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
      length != 32) {
    throw std::runtime_error("The SHA-256 digest could not be computed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (unsigned int i = 0; i < length; ++i) {
    // The high half of the byte goes first, so 0x0A becomes "0a" and keeps its leading zero.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string sha256Hex(std::string_view bytes) {
  return sha256Hex(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool isSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace tavrune
