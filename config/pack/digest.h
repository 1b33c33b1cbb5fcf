// Digests for the content-security-policy source of the page script.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kivo::pack {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data);

std::string base64(std::span<const std::uint8_t> data);

// "'sha256-<base64>'", the form a script hash takes in a Content-Security-Policy.
std::string csp_hash_source(std::span<const std::uint8_t> script);

}  // namespace kivo::pack
