/*
 * Checks the two steps that turn bytes into a Content-Security-Policy hash source: the base64
 * encoding alone, then the whole string made of a SHA-256 digest. The expected values are fixed
 * strings, so the code is not compared with itself.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "config/pack/digest.h"

namespace kivo::pack {
namespace {

// The span borrows the text, so it must not outlive it; the callers use it within one expression.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Digest, Base64PadsTheLastGroup) {
  EXPECT_EQ(base64(bytes("")), "");
  EXPECT_EQ(base64(bytes("f")), "Zg==");
  EXPECT_EQ(base64(bytes("fo")), "Zm8=");
  EXPECT_EQ(base64(bytes("foo")), "Zm9v");
  EXPECT_EQ(base64(bytes("foob")), "Zm9vYg==");
  // These bytes reach the last two letters of the alphabet: the six-bit groups are 62, 63 and 60,
  // giving "+", "/" and "8".
  EXPECT_EQ(base64(bytes("\xfb\xff")), "+/8=");
}

// Lengths around the 55/56 and 64-byte block edges, where padding goes wrong.
TEST(Digest, CspSourceOfKnownMessages) {
  struct Case {
    std::string message;
    std::string_view source;
  };
  // SHA-256 adds one marker byte and an eight-byte length: 55 + 1 + 8 fills one 64-byte block,
  // while 56 bytes need a second.
  const Case cases[] = {
      {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
      {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "'sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE='"},
      {std::string(55, 'a'), "'sha256-n0OQ+NMMLdkuyfCVtl4rmumwqSWlJY4kHJ8ekQ9zQxg='"},
      {std::string(56, 'a'), "'sha256-s1Q5pKxvCUi21vnjxq8PX1kM4g8b3nCQ73lwaG7Gc4o='"},
      {std::string(63, 'a'), "'sha256-fT50oF19sVvOStnsBljqmOPwbu7PFrTG//LaRX3cLzQ='"},
      {std::string(64, 'a'), "'sha256-/+BU/nrgy23GXDr5th1SCfQ5hR20PQulmXM33xVGaOs='"},
      {std::string(65, 'a'), "'sha256-Y1NhxIu56rFBmOduqKt/GkFoXWrWKqkUbTAdTxfrCuA='"},
      {std::string(1000, 'a'), "'sha256-Qe3s5C1j6Nm/UVqbppMuHCDLyfWl0TRkWttdsblzfqM='"},
  };
  for (const auto& [message, source] : cases) {
    EXPECT_EQ(csp_hash_source(bytes(message)), source) << message.size() << " bytes";
  }
}

}  // namespace
}  // namespace kivo::pack
