// The small files the shell keeps for itself (site permissions, trusted certificates, zoom
// levels): shared by every instance that runs on the profile, bounded in size, and never lost to
// a damaged copy. Each change re-reads the file and merges under a lock, so that no instance
// writes back an old picture over another's answers.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::store {

// A kept file as read.
struct KeptText {
  enum class State {
    missing,  // nothing there: no answers yet
    read,     // `text` holds it
    damaged,  // there, but of no use: unreadable to us, too large, or not a regular file
    failed,   // could not be looked at now (`error`): a directory in its place, a link loop
  };
  State state = State::missing;
  std::string text;
  int error = 0;
};

// Reads the file through symbolic links, never more than `limit` bytes, and never waits on a
// pipe or a device.
KeptText read_kept_file(const std::filesystem::path& file, std::size_t limit);

// The file's new content, made from its current text (nullptr when there is none). Nothing back
// says that the text is not what the file should hold: it is damaged.
using KeptChange = std::function<std::optional<std::string>(const std::string* current)>;

struct KeptUpdate {
  // Where a damaged file went before the new one was written.
  std::optional<std::filesystem::path> set_aside;
};

// Creates the folder, then, holding an advisory lock that every instance takes for its kept files
// (flock on the file's folder): reads the file again, sets a damaged one aside beside it as
// "<name>.dañado-<date>" (nothing is thrown away), and replaces the file with what `change` makes
// of it, private to the user. The errno of a failure; a damaged file may have been set aside by
// then.
std::expected<KeptUpdate, int> update_kept_file(const std::filesystem::path& file,
                                                std::size_t limit, const KeptChange& change);

// What the user is told once a file was set aside: `what` names it ("de permisos de los
// sitios").
std::string set_aside_notice(std::string_view what, const std::filesystem::path& set_aside);
// "<failure>: <the error>. Valdrá solo hasta que cierres la aplicación."
std::string kept_file_failure(std::string_view failure, int error);

// What a kept file holds after a change, and what the user is to be told of it.
template <class Value>
struct Kept {
  // Everything the file holds now: other instances' entries too.
  Value now;
  // When a damaged file had to be set aside first.
  std::optional<std::string> notice;
};

// The words for the user about one kept file.
struct KeptWords {
  std::string_view file;  // "de permisos de los sitios"
  std::string failure;    // "No se pudo guardar tu respuesta sobre los permisos de a.example"
};

// The Value a kept file holds, as `parse` reads it; an empty one for a missing, damaged or
// unreadable file, which stays where it is until the next change sets it aside.
template <class Value, class Parse>
Value load_kept_file(const std::filesystem::path& file, std::size_t limit, const Parse& parse) {
  const KeptText kept = read_kept_file(file, limit);
  if (kept.state != KeptText::State::read) return Value{};
  std::optional<Value> parsed = parse(kept.text);
  return parsed ? std::move(*parsed) : Value{};
}

// update_kept_file for a file that holds one Value: `parse` reads its text (nothing when it is
// damaged), `apply` makes the change, `serialise` writes it. The error in Spanish, for the user.
template <class Value, class Parse, class Apply, class Serialise>
std::expected<Kept<Value>, std::string> change_kept_file(const std::filesystem::path& file,
                                                         std::size_t limit, const KeptWords& words,
                                                         const Parse& parse, const Apply& apply,
                                                         const Serialise& serialise) {
  Kept<Value> kept;
  const auto updated =
      update_kept_file(file, limit, [&](const std::string* current) -> std::optional<std::string> {
        kept.now = Value{};
        if (current != nullptr) {
          std::optional<Value> parsed = parse(*current);
          if (!parsed) return std::nullopt;
          kept.now = std::move(*parsed);
        }
        apply(kept.now);
        return serialise(kept.now);
      });
  if (!updated) return std::unexpected(kept_file_failure(words.failure, updated.error()));
  if (updated->set_aside) kept.notice = set_aside_notice(words.file, *updated->set_aside);
  return kept;
}

}  // namespace kivo::shell::store
