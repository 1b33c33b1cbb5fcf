// The strict reader of settings.json. It walks the JSON grammar itself so that members other than
// server_url are checked for form only: their numbers are never converted, so a value too large
// for a double elsewhere in the file cannot make the address unreadable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/settings.h"
#include "url/utf8.h"

namespace kivo::server {
namespace {

constexpr std::string_view server_key = "server_url";

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ == text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  bool eat(char c) {
    if (peek() != c || at_end()) return false;
    ++pos_;
    return true;
  }
  void skip_white_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  // A string token, decoded; nothing when it is not a well-formed JSON string.
  std::optional<std::string> string() {
    const std::size_t start = pos_;
    if (!eat('"')) return std::nullopt;
    while (!at_end()) {
      const auto c = static_cast<unsigned char>(text_[pos_++]);
      if (c < 0x20) return std::nullopt;  // control characters must be escaped
      if (c == '\\') {
        if (at_end()) return std::nullopt;
        ++pos_;  // the escape itself is checked when the token is decoded below
      } else if (c == '"') {
        // The token is small and self-contained: the JSON library checks and decodes its
        // escapes, \u surrogate pairs included.
        const auto decoded =
            nlohmann::json::parse(text_.substr(start, pos_ - start), nullptr, false);
        if (!decoded.is_string()) return std::nullopt;
        return decoded.get<std::string>();
      }
    }
    return std::nullopt;
  }

  // Any JSON value, checked for form and otherwise left alone. Iterative, so that deep nesting
  // cannot exhaust the stack.
  bool skip_value() {
    std::vector<char> closers;
    while (true) {
      skip_white_space();
      const char c = peek();
      if (c == '{' || c == '[') {
        ++pos_;
        const char closer = c == '{' ? '}' : ']';
        skip_white_space();
        if (!eat(closer)) {
          closers.push_back(closer);
          if (closer == '}' && !member_head()) return false;
          continue;  // the first element's value
        }
      } else if (!scalar()) {
        return false;
      }
      // A value is complete: close what ends here, or go on to the next element.
      while (true) {
        if (closers.empty()) return true;
        skip_white_space();
        if (eat(',')) {
          if (closers.back() == '}' && !member_head()) return false;
          break;
        }
        if (!eat(closers.back())) return false;
        closers.pop_back();
      }
    }
  }

  // A member's key and colon, leaving the scanner at its value.
  std::optional<std::string> member_key() {
    skip_white_space();
    auto key = string();
    if (!key) return std::nullopt;
    skip_white_space();
    if (!eat(':')) return std::nullopt;
    skip_white_space();
    return key;
  }

 private:
  bool member_head() { return member_key().has_value(); }

  bool scalar() {
    switch (peek()) {
      case '"':
        return string().has_value();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool word(std::string_view w) {
    if (!text_.substr(pos_).starts_with(w)) return false;
    pos_ += w.size();
    return true;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (!at_end() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, never converted.
  bool number() {
    eat('-');
    if (!eat('0')) {
      if (peek() < '1' || peek() > '9' || !digits()) return false;
    }
    if (eat('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string> parse_settings(std::string_view text) {
  // A byte-order mark is not JSON white space; a raw NUL would end some readers' input early.
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos ||
      !url::is_valid_utf8(text)) {
    return std::nullopt;
  }
  Scanner scanner(text);
  scanner.skip_white_space();
  if (!scanner.eat('{')) return std::nullopt;
  int occurrences = 0;
  std::optional<std::string> value;  // the last server_url, when it was a string
  scanner.skip_white_space();
  if (!scanner.eat('}')) {
    do {
      auto key = scanner.member_key();
      if (!key) return std::nullopt;
      if (*key == server_key) {
        ++occurrences;
        if (scanner.peek() == '"') {
          value = scanner.string();
          if (!value) return std::nullopt;
        } else {
          value.reset();
          if (!scanner.skip_value()) return std::nullopt;
        }
      } else if (!scanner.skip_value()) {
        return std::nullopt;
      }
      scanner.skip_white_space();
    } while (scanner.eat(','));
    if (!scanner.eat('}')) return std::nullopt;
  }
  scanner.skip_white_space();
  if (!scanner.at_end() || occurrences != 1) return std::nullopt;
  return value;
}

}  // namespace kivo::server
