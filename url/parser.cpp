// The basic URL parser: the standard's state machine, without state overrides (no setters).
// States that consume runs of characters (authority, host, path, query, fragment) scan ahead to
// the run's end and copy it in one step instead of looping once per character.
#include <utility>

#include "url/chars.h"
#include "url/errors.h"
#include "url/host.h"
#include "url/input.h"
#include "url/percent_encoding.h"
#include "url/schemes.h"
#include "url/url.h"

namespace kivo::url {
namespace detail {
namespace {

// Lies outside the 0 to 255 that at() returns for real bytes, so the end of input never looks like
// a character, not even byte 0xFF.
constexpr int kEof = -1;

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != lower[i]) return false;
  }
  return true;
}

// Dots may be percent-encoded. path() tests segments after encoding them, which works because "%"
// is in no encode set, so "%2e" arrives here unchanged.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

}  // namespace

// Single-use: run() steps through the states and moves url_ out at the end. It keeps only a view
// of the input and a pointer to the base, so both must outlive it. p_ is the next unread
// character; host, port and file_host leave a "/", "?" or "#" there for the path states. A state
// leading to query or fragment must first emplace that optional, since both functions dereference
// it.
class Parser {
 public:
  Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}

  std::expected<Url, ParseError> run();

 private:
  enum class State {
    scheme_start,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
    done,
  };

  int at(std::size_t i) const { return i < in_.size() ? static_cast<unsigned char>(in_[i]) : kEof; }
  int c() const { return at(p_); }
  bool is_slash(int ch) const { return ch == '/' || (special_ && ch == '\\'); }
  // Where an authority, host or port ends.
  bool ends_authority(int ch) const {
    return ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special_ && ch == '\\');
  }

  void set_scheme(std::string_view scheme) {
    url_.scheme_.assign(scheme);
    scheme_changed();
  }
  // Has to follow every change of url_.scheme_, because the reading of slashes, hosts, ports and
  // queries depends on these two values. "https" gives 443 and true, "file" -1 and true, "foo" -2
  // and false.
  void scheme_changed() {
    default_port_ = special_scheme_port(url_.scheme_);
    special_ = default_port_ != kNotSpecial;
  }
  bool base_is_file() const { return base_ != nullptr && base_->scheme_ == "file"; }

  // The first segment of a non-opaque serialised path, without its "/".
  static std::string_view first_segment(std::string_view path) {
    if (path.empty()) return {};
    path.remove_prefix(1);
    return path.substr(0, path.find('/'));
  }
  // Drops the last segment with its slash: "/a/b" becomes "/a", "/a" becomes "". A file path that
  // is just a drive, such as "/C:", is kept, so ".." cannot climb above the drive.
  void shorten_path() {
    std::string& path = url_.path_;
    if (url_.scheme_ == "file" && path.size() == 3 &&
        is_normalized_windows_drive_letter(first_segment(path))) {
      return;
    }
    const auto slash = path.rfind('/');
    if (slash != std::string::npos) path.resize(slash);
  }

  State scheme_start();
  State no_scheme();
  State relative();
  State relative_slash();
  std::expected<State, ParseError> authority();
  std::expected<State, ParseError> host();
  std::expected<State, ParseError> port();
  State file();
  State file_slash();
  std::expected<State, ParseError> file_host();
  State path_start();
  State path();
  State opaque_path();
  State query();
  State fragment();

  std::string_view in_;
  const Url* base_;
  Url url_;
  std::size_t p_ = 0;
  bool special_ = false;
  int default_port_ = kNotSpecial;
  // A drive letter met where a file host was expected; it starts the first path segment.
  std::string_view carried_drive_letter_;
};

std::expected<Url, ParseError> Parser::run() {
  State state = State::scheme_start;
  while (state != State::done) {
    switch (state) {
      case State::scheme_start:
        state = scheme_start();
        break;
      case State::no_scheme:
        // no_scheme() dereferences base_ unchecked, so null has to be ruled out first.
        if (base_ == nullptr) return std::unexpected(ParseError::missing_scheme);
        // An opaque path has no segments to resolve against, so a base like "mailto:x" accepts
        // only a fragment such as "#top".
        if (base_->opaque_path_ && c() != '#') {
          return std::unexpected(ParseError::relative_to_opaque_base);
        }
        state = no_scheme();
        break;
      case State::special_relative_or_authority:
        if (c() == '/' && at(p_ + 1) == '/') {
          p_ += 2;
          state = State::special_authority_ignore_slashes;
        } else {
          state = State::relative;
        }
        break;
      case State::path_or_authority:
        if (c() == '/') {
          ++p_;
          state = State::authority;
        } else {
          state = State::path;
        }
        break;
      case State::relative:
        state = relative();
        break;
      case State::relative_slash:
        state = relative_slash();
        break;
      case State::special_authority_slashes:
        // The slashes are optional for special schemes: "http:h/x" also passes and reads h as the
        // host.
        if (c() == '/' && at(p_ + 1) == '/') p_ += 2;
        state = State::special_authority_ignore_slashes;
        break;
      case State::special_authority_ignore_slashes:
        while (c() == '/' || c() == '\\') ++p_;
        state = State::authority;
        break;
      case State::authority:
      case State::host:
      case State::port:
      case State::file_host: {
        const auto next = state == State::authority ? authority()
                          : state == State::host    ? host()
                          : state == State::port    ? port()
                                                    : file_host();
        if (!next) return std::unexpected(next.error());
        state = *next;
        break;
      }
      case State::file:
        state = file();
        break;
      case State::file_slash:
        state = file_slash();
        break;
      case State::path_start:
        state = path_start();
        break;
      case State::path:
        state = path();
        break;
      case State::opaque_path:
        state = opaque_path();
        break;
      case State::query:
        state = query();
        break;
      case State::fragment:
        state = fragment();
        break;
      case State::done:
        break;
    }
  }
  return std::move(url_);
}

Parser::State Parser::scheme_start() {
  if (!is_ascii_alpha(static_cast<char>(c()))) return State::no_scheme;
  std::size_t end = p_ + 1;
  while (end < in_.size() && (is_ascii_alphanumeric(in_[end]) || in_[end] == '+' ||
                              in_[end] == '-' || in_[end] == '.')) {
    ++end;
  }
  // Neither p_ nor url_ has changed yet, which makes the restart possible. "a/b:c" stops at the
  // slash and leaves here, its colon being part of a relative path.
  if (at(end) != ':') return State::no_scheme;  // start over, reading the input as relative

  // p_ is still 0 in this first state, so end is also the scheme's length: "HTTP:" gives 4 and
  // "http".
  url_.scheme_.resize(end);
  for (std::size_t i = 0; i < end; ++i) url_.scheme_[i] = to_ascii_lower(in_[i]);
  scheme_changed();
  p_ = end + 1;
  // "file" is special too, so it must be picked out before the special_ branch.
  if (url_.scheme_ == "file") return State::file;
  if (special_) {
    if (base_ != nullptr && base_->scheme_ == url_.scheme_) {
      return State::special_relative_or_authority;
    }
    return State::special_authority_slashes;
  }
  if (c() == '/') {
    ++p_;
    return State::path_or_authority;
  }
  url_.opaque_path_ = true;
  return State::opaque_path;
}

Parser::State Parser::no_scheme() {
  if (base_->opaque_path_) {  // and c is "#", checked by the caller
    set_scheme(base_->scheme_);
    url_.path_ = base_->path_;
    url_.opaque_path_ = true;
    url_.query_ = base_->query_;
    url_.fragment_.emplace();
    ++p_;
    return State::fragment;
  }
  return base_is_file() ? State::file : State::relative;
}

Parser::State Parser::relative() {
  set_scheme(base_->scheme_);
  if (is_slash(c())) {
    ++p_;
    return State::relative_slash;
  }
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
  url_.path_ = base_->path_;
  url_.query_ = base_->query_;
  if (c() == '?') {
    url_.query_.emplace();
    ++p_;
    return State::query;
  }
  if (c() == '#') {
    url_.fragment_.emplace();
    ++p_;
    return State::fragment;
  }
  if (c() == kEof) return State::done;
  url_.query_.reset();
  shorten_path();
  return State::path;
}

// The first slash is already consumed. "//h/x" brings its own authority; "/x" keeps the base's
// user, host and port, and path() builds a new path from the root.
Parser::State Parser::relative_slash() {
  if (is_slash(c())) {
    ++p_;
    return special_ ? State::special_authority_ignore_slashes : State::authority;
  }
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
  return State::path;
}

std::expected<Parser::State, ParseError> Parser::authority() {
  std::size_t end = p_;
  while (!ends_authority(at(end))) ++end;
  // Everything before the last "@" is user information; the first ":" in it starts the password.
  const std::string_view authority = in_.substr(p_, end - p_);
  // Searching from the end lets the user name hold an "@": "a@b@c" gives the name "a%40b" and the
  // host c.
  const auto at_sign = authority.rfind('@');
  if (at_sign != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at_sign);
    const auto colon = userinfo.find(':');
    append_percent_encoded(url_.username_, userinfo.substr(0, colon), EncodeSet::userinfo);
    if (colon != std::string_view::npos) {
      append_percent_encoded(url_.password_, userinfo.substr(colon + 1), EncodeSet::userinfo);
    }
    // Refused here for every scheme, because host() would accept an empty host for a non-special
    // one.
    if (at_sign + 1 == authority.size()) return std::unexpected(ParseError::missing_host);
    p_ += at_sign + 1;
  }
  return State::host;
}

std::expected<Parser::State, ParseError> Parser::host() {
  std::size_t end = p_;
  // A colon inside brackets belongs to an IPv6 address: "[::1]:80" stops at the colon after "]",
  // leaving "[::1]" as the buffer.
  bool inside_brackets = false;
  while (!ends_authority(at(end)) && (inside_brackets || in_[end] != ':')) {
    if (in_[end] == '[') inside_brackets = true;
    if (in_[end] == ']') inside_brackets = false;
    ++end;
  }
  const std::string_view buffer = in_.substr(p_, end - p_);
  const bool to_port = at(end) == ':';
  if (buffer.empty() && (to_port || special_)) return std::unexpected(ParseError::missing_host);
  auto parsed = parse_host(buffer, !special_);
  if (!parsed) return std::unexpected(parsed.error());
  url_.host_ = std::move(*parsed);
  p_ = to_port ? end + 1 : end;
  return to_port ? State::port : State::path_start;
}

std::expected<Parser::State, ParseError> Parser::port() {
  std::size_t end = p_;
  std::int32_t value = 0;
  while (is_ascii_digit(static_cast<char>(at(end)))) {
    value = value * 10 + (in_[end] - '0');
    // Checked after each digit, so value never passes 65535 * 10 + 9 and cannot overflow, however
    // many digits follow.
    if (value > 65535) return std::unexpected(ParseError::invalid_port);
    ++end;
  }
  if (!ends_authority(at(end))) return std::unexpected(ParseError::invalid_port);
  if (end != p_) url_.port_ = value == default_port_ ? -1 : value;
  p_ = end;
  return State::path_start;
}

Parser::State Parser::file() {
  set_scheme("file");
  url_.host_.emplace();
  if (c() == '/' || c() == '\\') {
    ++p_;
    return State::file_slash;
  }
  if (!base_is_file()) return State::path;
  url_.host_ = base_->host_;
  url_.path_ = base_->path_;
  url_.query_ = base_->query_;
  if (c() == '?') {
    url_.query_.emplace();
    ++p_;
    return State::query;
  }
  if (c() == '#') {
    url_.fragment_.emplace();
    ++p_;
    return State::fragment;
  }
  if (c() == kEof) return State::done;
  url_.query_.reset();
  // A reference with its own drive, such as "C|/x", replaces the whole base path; otherwise only
  // the last segment goes.
  if (!starts_with_windows_drive_letter(in_.substr(p_))) {
    shorten_path();
  } else {
    url_.path_.clear();
  }
  return State::path;
}

Parser::State Parser::file_slash() {
  if (c() == '/' || c() == '\\') {
    ++p_;
    return State::file_host;
  }
  if (base_is_file()) {
    url_.host_ = base_->host_;
    const std::string_view base_drive = first_segment(base_->path_);
    if (!starts_with_windows_drive_letter(in_.substr(p_)) &&
        is_normalized_windows_drive_letter(base_drive)) {
      url_.path_ += '/';
      url_.path_ += base_drive;
    }
  }
  return State::path;
}

std::expected<Parser::State, ParseError> Parser::file_host() {
  std::size_t end = p_;
  while (at(end) != kEof && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' &&
         in_[end] != '#') {
    ++end;
  }
  const std::string_view buffer = in_.substr(p_, end - p_);
  p_ = end;
  if (is_windows_drive_letter(buffer)) {
    // "file://C:/x": the drive letter is the path's first segment, not a host.
    carried_drive_letter_ = buffer;
    // p_ is already past the letter, so path() can get it only through carried_drive_letter_.
    // host_ keeps the empty string set by file().
    return State::path;
  }
  if (buffer.empty()) {
    url_.host_.emplace();
    return State::path_start;
  }
  auto parsed = parse_host(buffer, false);
  if (!parsed) return std::unexpected(parsed.error());
  if (*parsed == "localhost") parsed->clear();
  url_.host_ = std::move(*parsed);
  return State::path_start;
}

Parser::State Parser::path_start() {
  if (special_) {
    if (c() == '/' || c() == '\\') ++p_;
    return State::path;
  }
  if (c() == '?') {
    url_.query_.emplace();
    ++p_;
    return State::query;
  }
  if (c() == '#') {
    url_.fragment_.emplace();
    ++p_;
    return State::fragment;
  }
  if (c() == kEof) return State::done;
  if (c() == '/') ++p_;
  return State::path;
}

// Each round appends "/" and one segment, then judges what it wrote and the character that ended
// it. The slash before a segment is normally consumed already. From an empty path, "a/../b" gives
// "/a", then "/a/.." is cut to "/a" and shortened to "", then "/b" is added.
Parser::State Parser::path() {
  std::string& path = url_.path_;
  const bool file = url_.scheme_ == "file";
  while (true) {
    const std::size_t segment_start = path.size();
    path += '/';
    if (!carried_drive_letter_.empty()) {
      path += carried_drive_letter_;
      carried_drive_letter_ = {};
    }
    std::size_t end = p_;
    while (end < in_.size()) {
      const char ch = in_[end];
      if (ch == '/' || ch == '?' || ch == '#' || (special_ && ch == '\\')) break;
      ++end;
    }
    append_percent_encoded(path, in_.substr(p_, end - p_), EncodeSet::path);
    p_ = end;
    const int ch = c();
    const bool slash = is_slash(ch);
    // Views path itself, so it must not be read after the resize calls below.
    const std::string_view segment = std::string_view(path).substr(segment_start + 1);
    if (is_double_dot(segment)) {
      path.resize(segment_start);
      shorten_path();
      // When a slash follows, the next round adds its own. At the end one is added here, so
      // "/a/b/.." gives "/a/" and not "/a".
      if (!slash) path += '/';
    } else if (is_single_dot(segment)) {
      path.resize(segment_start);
      if (!slash) path += '/';
    } else if (file && segment_start == 0 && is_windows_drive_letter(segment)) {
      // Turns "/C|" into "/C:". The "|" is still raw because the path set does not encode it.
      path[segment_start + 2] = ':';
    }
    if (ch == kEof) return State::done;
    ++p_;
    if (ch == '?') {
      url_.query_.emplace();
      return State::query;
    }
    if (ch == '#') {
      url_.fragment_.emplace();
      return State::fragment;
    }
  }
}

Parser::State Parser::opaque_path() {
  std::size_t end = p_;
  while (end < in_.size() && in_[end] != '?' && in_[end] != '#') ++end;
  append_percent_encoded(url_.path_, in_.substr(p_, end - p_), EncodeSet::c0_control);
  // A space just before the query or fragment is encoded, so that it survives a round trip
  // through the serialisation, where trailing spaces would be trimmed.
  if (end < in_.size() && end > p_ && in_[end - 1] == ' ') {
    // The c0_control set leaves spaces alone, so the last byte written is the space itself and
    // pop_back removes exactly that.
    url_.path_.pop_back();
    url_.path_ += "%20";
  }
  p_ = end;
  if (c() == kEof) return State::done;
  ++p_;
  if (in_[end] == '?') {
    url_.query_.emplace();
    return State::query;
  }
  url_.fragment_.emplace();
  return State::fragment;
}

// Only "#" ends a query, so further "?" characters stay in it. Special schemes also encode the
// apostrophe.
Parser::State Parser::query() {
  std::size_t end = in_.find('#', p_);
  if (end == std::string_view::npos) end = in_.size();
  append_percent_encoded(*url_.query_, in_.substr(p_, end - p_),
                         special_ ? EncodeSet::special_query : EncodeSet::query);
  p_ = end;
  if (c() == kEof) return State::done;
  ++p_;
  url_.fragment_.emplace();
  return State::fragment;
}

Parser::State Parser::fragment() {
  append_percent_encoded(*url_.fragment_, in_.substr(p_), EncodeSet::fragment);
  p_ = in_.size();
  return State::done;
}

}  // namespace detail

std::expected<Url, std::string> parse(std::string_view input, const Url* base) {
  // Declared outside the parser so that prepared, which may view it, stays valid until run()
  // returns.
  std::string storage;
  const std::string_view prepared = detail::prepare_input(input, storage);
  auto result = detail::Parser(prepared, base).run();
  if (!result) return std::unexpected(std::string(detail::describe(result.error())));
  return std::move(*result);
}

}  // namespace kivo::url
