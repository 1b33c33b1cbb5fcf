/*
 * Filters a suggested name into a usable file name, builds the hidden name a download is written
 * under, and renames the complete file to the first free numbered name. publish_download takes its
 * folder from the partial's own path, so both names share one folder. No state is kept in memory:
 * the writer's pid inside the hidden name is what later lets remove_abandoned_partials decide
 * whether a file may go. partial_name and partial_writer are therefore two halves of one format
 * and must change together.
 */
#include "shell/store/downloads.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "shell/store/owner_process.h"

namespace kivo::shell::store {

namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// The well-formed UTF-8 sequence at the start of `text`; nothing for anything else.
std::optional<Decoded> decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Needs a non-empty `text`, which the loop in safe_download_name guarantees.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above starts no character.
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past Unicode's end. The bytes C0 AF, for
  // instance, give 0x2F, a slash, but that is below the minimum of 0x80 for two bytes.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{value, length};
}

// Characters that must not reach a file name: separators, controls, and the marks that reorder
// text on screen ("informe\u202Efdp.exe" would show as "informeexe.pdf").
bool unwanted(char32_t c) {
  return c == '/' || c == '\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C ||
         c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Cuts `text` to at most `size` bytes without splitting a character.
std::string_view cut(std::string_view text, std::size_t size) {
  // Past this line text[size], the first byte dropped, exists. While it is a continuation byte the
  // cut would split a character, so it moves back to that character's lead byte.
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

// Where the extension starts ("informe|.csv"); the end when there is none.
std::size_t extension_start(std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot at the very start marks a hidden name, not an extension. Only the last dot counts:
  // "datos.tar.gz" splits before ".gz".
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// Past this many names taken, something is wrong with the folder rather than busy.
constexpr unsigned most_names_tried = 10000;

constexpr std::string_view partial_suffix = ".descarga";
// WebKitGTK writes a download to a file of its own beside the destination and renames it there
// once complete.
constexpr std::string_view engine_suffix = ".wkdownload";
constexpr std::string_view token_digits = "0123456789abcdef";
// partial_writer accepts exactly this length and these digits; after a change to either, files
// left under the old format are no longer recognised.
constexpr std::size_t token_length = 12;

std::string random_token() {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> digit(0, token_digits.size() - 1);
  std::string token;
  for (std::size_t i = 0; i < token_length; ++i) token += token_digits[digit(device)];
  return token;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  std::string kept;
  while (!suggested.empty()) {
    const auto decoded = decode(suggested);
    // An invalid byte is skipped alone, so a valid character right after it is still kept.
    const std::size_t length = decoded ? decoded->length : 1;
    if (decoded && !unwanted(decoded->code_point)) kept.append(suggested.substr(0, length));
    suggested.remove_prefix(length);
  }
  // Trimming has to follow the filtering, which can bring dots to the front: "../x" becomes "..x"
  // and then "x".
  std::string_view name = kept;
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return "descarga";
  if (name.size() <= max_download_name) return std::string(name);

  constexpr std::size_t longest_kept_extension = 20;
  std::string_view extension = name.substr(extension_start(name));
  // A longer "extension" is cut as part of the stem. The limit also keeps the subtraction below
  // from wrapping: with ".pdf" the stem gets up to 200 - 4 = 196 bytes.
  if (extension.size() > longest_kept_extension) extension = {};
  const auto stem =
      cut(name.substr(0, name.size() - extension.size()), max_download_name - extension.size());
  return std::string(stem) + std::string(extension);
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const auto split = extension_start(name);
  return std::string(name.substr(0, split)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(split));
}

std::string partial_name(std::string_view name, pid_t writer, std::string_view token) {
  // With a 200-byte name and a ten-digit pid this makes 234 bytes, or 245 with engine_suffix
  // added, still within 255.
  return "." + std::string(name) + "." + std::to_string(writer) + "-" + std::string(token) +
         std::string(partial_suffix);
}

std::optional<pid_t> partial_writer(std::string_view file_name) {
  if (file_name.ends_with(engine_suffix)) file_name.remove_suffix(engine_suffix.size());
  if (!file_name.starts_with('.') || !file_name.ends_with(partial_suffix)) return std::nullopt;
  file_name.remove_suffix(partial_suffix.size());
  // The name may hold dots, but pid and token do not, so the last dot is the one before the pid:
  // ".informe.csv.4211-0123456789ab.descarga" gives "4211-0123456789ab".
  const auto dot = file_name.rfind('.');
  // A name of its own comes first: ".<name>.<pid>-<token>".
  if (dot == std::string_view::npos || dot < 2) return std::nullopt;
  const auto owner = file_name.substr(dot + 1);
  const auto dash = owner.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto token = owner.substr(dash + 1);
  // A match can lead to deletion, so a token that is not exactly of our form leaves the file
  // alone.
  if (token.size() != token_length ||
      token.find_first_not_of(token_digits) != std::string_view::npos) {
    return std::nullopt;
  }
  return pid_in_name(owner.substr(0, dash));
}

void remove_abandoned_partials(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  // A folder that cannot be opened skips the loop, and an error while advancing ends it, without
  // the exception that plain ++ could throw.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto writer = partial_writer(it->path().filename().string());
    // Regular files only, never followed through a link: the folder is the user's.
    std::error_code type_error;
    // is_regular_file answers for a link's target, hence the separate check for links.
    if (writer && !process_running(*writer) && it->is_regular_file(type_error) && !type_error &&
        !it->is_symlink(type_error)) {
      ::unlink(it->path().c_str());
    }
  }
}

std::filesystem::path partial_path(const std::filesystem::path& folder, std::string_view name) {
  remove_abandoned_partials(folder);
  for (;;) {
    auto path = folder / partial_name(name, ::getpid(), random_token());
    std::error_code ignored;
    // symlink_status makes even a dangling link count as taken. The path is only chosen here, not
    // created.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return path;
  }
}

std::expected<std::filesystem::path, int> publish_download(const std::filesystem::path& partial,
                                                           std::string_view name) {
  const auto folder = partial.parent_path();
  for (unsigned n = 0; n < most_names_tried; ++n) {
    auto target = folder / numbered_name(name, n);
    // The rename itself tests whether the name is free, leaving no gap between check and move.
    // Only EEXIST is worth another name.
    const int error = rename_no_replace(partial, target);
    if (error == 0) return target;
    if (error != EEXIST) return std::unexpected(error);
  }
  return std::unexpected(EEXIST);
}

}  // namespace kivo::shell::store
