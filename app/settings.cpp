/*
 * Keeps one server address in a JSON file inside the application's configuration folder. Reading
 * goes from the folder's path through the file's bytes, a UTF-8 check and a streaming JSON reader
 * to a trimmed string, and a failure at any stage gives nullopt without a reason. Storing
 * serialises the address, swaps the new file in by rename and returns a message naming the step
 * that failed. Both directions create the folder if it is missing, and nothing is cached between
 * calls.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/utf8.h"
#include "app/white_space.h"

namespace kivo::app {
namespace {

constexpr std::string_view file_name = "settings.json";
constexpr std::string_view server_key = "server_url";

// Accepts exactly one object whose server_url member occurs once and is a string; every other
// member is skipped, whatever it holds.
class SettingsReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Meaningful only after a parse that succeeded. {"server_url":"a","server_url":"b"} leaves
  // count_ at 2 and gives nullopt rather than the last value.
  std::optional<std::string> server_url() const {
    if (count_ != 1 || !is_string_) return std::nullopt;
    return value_;
  }

  // Scalars of other types also go through scalar(), so that they use up a pending server_url and
  // are refused at the top level.
  bool null() override { return scalar(false, {}); }
  bool boolean(bool) override { return scalar(false, {}); }
  bool number_integer(number_integer_t) override { return scalar(false, {}); }
  bool number_unsigned(number_unsigned_t) override { return scalar(false, {}); }
  bool number_float(number_float_t, const string_t&) override { return scalar(false, {}); }
  bool string(string_t& s) override { return scalar(true, s); }
  bool binary(binary_t&) override { return scalar(false, {}); }

  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }

  // Depth 1 is the inside of the outermost object: in {"a":{"server_url":"x"}} the name arrives at
  // depth 2 and is not counted.
  bool key(string_t& k) override {
    awaiting_server_value_ = depth_ == 1 && k == server_key;
    if (awaiting_server_value_) ++count_;
    return true;
  }

  // Returning false makes sax_parse return false instead of throwing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool scalar(bool is_string, std::string_view text) {
    if (depth_ == 0) return false;  // the document must be an object
    // Only the value straight after the key finds the flag set; clearing it keeps later values
    // from overwriting value_.
    if (awaiting_server_value_) {
      is_string_ = is_string;
      value_ = text;
      awaiting_server_value_ = false;
    }
    return true;
  }
  bool open(bool is_object) {
    if (depth_ == 0 && !is_object) return false;
    // The address is an object or array. The flag must be cleared before its contents arrive, or
    // the "x" in {"server_url":["x"]} would pass for the address.
    if (awaiting_server_value_) {
      is_string_ = false;
      awaiting_server_value_ = false;
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  // Objects and arrays now open; 0 before and after the outermost one.
  int depth_ = 0;
  int count_ = 0;
  bool awaiting_server_value_ = false;
  bool is_string_ = false;
  std::string value_;
};

// An empty file gives an empty string, not nullopt; the JSON parse refuses it later.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st {};
  // Asked of the open descriptor, so the answer is about the very file being read. A directory can
  // be opened read-only too and is turned away here.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string buffer;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) buffer.append(chunk, static_cast<size_t>(n));
    // n is -1 after a failed read; the part read so far is then dropped rather than passed on as
    // the whole file.
    if (n == 0) text = std::move(buffer);
  }
  ::close(fd);
  return text;
}

// Creates a file next to the target that nobody else uses; the usual 0666 less the umask.
std::expected<std::pair<int, std::filesystem::path>, int> create_temporary_beside(
    const std::filesystem::path& target) {
  // A leftover with the same process number makes open fail with EEXIST, and the next name is
  // tried: .settings.json.42.0.tmp, then .settings.json.42.1.tmp. Another name would not cure
  // other errors, so they end the loop at once.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    auto name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(attempt) + ".tmp";
    // The same folder as the target, because rename cannot cross file systems.
    auto path = target.parent_path() / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{fd, std::move(path)};
    if (errno != EEXIST) return std::unexpected(errno);
  }
  return std::unexpected(EEXIST);
}

// A write may take only part of the bytes, so the rest is offered again. On false, errno still
// holds the cause for replace_file to read.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes the bytes to a temporary file, flushes it and renames it over the target, so that a
// failure at any point leaves the previous file as it was. Returns the errno of the failure.
std::expected<void, int> replace_file(const std::filesystem::path& target, std::string_view bytes) {
  auto temporary = create_temporary_beside(target);
  if (!temporary) return std::unexpected(temporary.error());
  auto [fd, temp_path] = std::move(*temporary);
  int error = 0;
  // The flush must come before the rename; otherwise a crash could leave the target's name on a
  // file whose data never reached the disk.
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = errno;
  // Close runs even after a failure, to release the descriptor, but its error counts only if there
  // was none before.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp_path.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp_path.c_str());
    return std::unexpected(error);
  }
  // Make the rename itself durable; a failure here no longer endangers the old content.
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

std::string os_error_description(int error_number) {
  return std::generic_category().message(error_number) + " (os error " +
         std::to_string(error_number) + ")";
}

std::expected<std::filesystem::path, std::string> settings_path(shell::App& app) {
  auto dir = app.app_config_dir();
  if (!dir)
    return std::unexpected("No se pudo resolver la carpeta de configuración: " + dir.error());
  std::error_code ec;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(*dir, ec);
  if (ec)
    return std::unexpected("No se pudo crear la carpeta de configuración: " +
                           os_error_description(ec.value()));
  return *dir / file_name;
}

std::optional<std::string> parse_settings(std::string_view text) {
  // The JSON reader would skip a byte-order mark silently; the file must not carry one.
  if (text.starts_with("\xEF\xBB\xBF") || !is_valid_utf8(text)) return std::nullopt;
  SettingsReader reader;
  // Strict mode also refuses anything but white space after the closing brace.
  const bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return std::nullopt;
  return reader.server_url();
}

// An address of nothing but white space counts as no address.
std::optional<std::string> read_server(shell::App& app) {
  auto path = settings_path(app);
  if (!path) return std::nullopt;
  auto text = read_whole_file(*path);
  if (!text) return std::nullopt;
  auto url = parse_settings(*text);
  if (!url) return std::nullopt;
  const auto trimmed = trim_white_space(*url);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// dump() adds the quotes and escapes, so a"b is written as "a\"b". It throws on invalid UTF-8,
// which store_server turns into a message.
std::string serialize_settings(std::string_view address) {
  const nlohmann::json value = std::string(address);
  return "{\n  \"" + std::string(server_key) + "\": " + value.dump() + "\n}";
}

// The bytes are complete before the disk file is touched, so an address that cannot be serialised
// leaves the stored one in place.
std::expected<void, std::string> store_server(shell::App& app, std::string_view address) {
  auto path = settings_path(app);
  if (!path) return std::unexpected(path.error());
  std::string bytes;
  try {
    bytes = serialize_settings(address);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string("No se pudo serializar la configuración: ") + e.what());
  }
  if (auto written = replace_file(*path, bytes); !written)
    return std::unexpected("No se pudo guardar la configuración: " +
                           os_error_description(written.error()));
  return {};
}

}  // namespace kivo::app
