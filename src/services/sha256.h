#pragma once

// SHA-256 digests of byte strings (OpenSSL's implementation), written as 64
// lower-case hexadecimal digits: how a catalogue entry names the exact bytes
// of its package.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrune {

// The digest of bytes in lower-case hexadecimal. Throws std::runtime_error
// when the digest cannot be computed.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::string_view bytes);

// True when text has the form of a digest: 64 hexadecimal digits, either case.
bool isSha256Hex(std::string_view text);

}  // namespace tavrune
