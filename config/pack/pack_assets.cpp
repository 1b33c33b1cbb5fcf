// Build tool: packs the built connection page into a C++ source file.
//
//   pack_assets <frontend directory> <32x32 icon PNG> <output .cpp>
//
// Every file of the frontend directory becomes an asset keyed by its path from the directory's
// root, compressed with Brotli. The page script's SHA-256 is kept as a CSP source, and the icon is
// decoded to RGBA so that the application needs no PNG decoder at run time.
#include <brotli/encode.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/pack/digest.h"

namespace kivo::pack {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Kind {
  std::string_view extension;
  std::string_view content_type;
  BrotliEncoderMode mode;
};

// Our own table: the system's MIME database differs between machines.
constexpr Kind kinds[] = {
    {".html", "text/html", BROTLI_MODE_TEXT},   {".js", "text/javascript", BROTLI_MODE_TEXT},
    {".css", "text/css", BROTLI_MODE_TEXT},     {".png", "image/png", BROTLI_MODE_GENERIC},
    {".woff2", "font/woff2", BROTLI_MODE_FONT},
};

struct PackedFile {
  std::string key;
  std::string_view content_type;
  Bytes brotli;
};

std::expected<Bytes, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return bytes;
}

std::expected<Bytes, std::string> compress(std::span<const std::uint8_t> data,
                                           BrotliEncoderMode mode) {
  Bytes out(BrotliEncoderMaxCompressedSize(data.size()) + 64);
  std::size_t size = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, data.size(),
                            data.data(), &size, out.data()) == BROTLI_FALSE) {
    return std::unexpected("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::expected<Bytes, std::string> decode_rgba(const fs::path& path, int size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return std::unexpected(path.string() + ": " + image.message);
  }
  if (image.width != static_cast<png_uint_32>(size) ||
      image.height != static_cast<png_uint_32>(size)) {
    png_image_free(&image);
    return std::unexpected(path.string() + ": expected " + std::to_string(size) + "x" +
                           std::to_string(size) + " pixels");
  }
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    return std::unexpected(path.string() + ": " + image.message);
  }
  return rgba;
}

void write_array(std::string& out, std::string_view name, std::span<const std::uint8_t> bytes) {
  constexpr std::string_view hex = "0123456789abcdef";
  out += "constexpr std::uint8_t ";
  out += name;
  out += "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += i % 24 == 0 ? "\n    " : " ";
    out += "0x";
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0xf];
    out += ',';
  }
  out += "\n};\n\n";
}

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

struct Packed {
  std::vector<PackedFile> files;
  std::string script_hash;
};

std::expected<Packed, std::string> pack_directory(const fs::path& root) {
  std::error_code error;
  std::map<std::string, fs::path> found;  // sorted by key, for a reproducible output
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    found.emplace("/" + it->path().lexically_relative(root).generic_string(), it->path());
  }
  if (error) return std::unexpected(root.string() + ": " + error.message());

  Packed packed;
  std::vector<std::string> scripts;
  for (const auto& [key, path] : found) {
    const std::string extension = path.extension().string();
    const auto kind = std::ranges::find(kinds, extension, &Kind::extension);
    if (kind == std::end(kinds)) return std::unexpected(key + ": no content type for this file");
    auto data = read_file(path);
    if (!data) return std::unexpected(data.error());
    auto brotli = compress(*data, kind->mode);
    if (!brotli) return std::unexpected(key + ": " + brotli.error());
    if (kind->content_type == "text/javascript") {
      scripts.push_back(key);
      packed.script_hash = csp_hash_source(*data);
    }
    packed.files.push_back({key, kind->content_type, std::move(*brotli)});
  }
  if (!found.contains("/index.html")) return std::unexpected(root.string() + ": no index.html");
  if (scripts.size() != 1) {
    return std::unexpected(root.string() + ": expected one page script, found " +
                           std::to_string(scripts.size()));
  }
  return packed;
}

std::string generate(const Packed& packed, std::span<const std::uint8_t> icon_rgba) {
  std::string out =
      "// Generated by pack_assets from the built connection page. Do not edit.\n"
      "#include \"config/packaged_assets.h\"\n\n"
      "#include <cstdint>\n\n"
      "namespace kivo::config {\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < packed.files.size(); ++i) {
    write_array(out, "asset_" + std::to_string(i), packed.files[i].brotli);
  }
  write_array(out, "icon_rgba", icon_rgba);
  out += "static_assert(sizeof(icon_rgba) == 32 * 32 * 4);\n\n";
  out += "constexpr shell::Asset assets[] = {\n";
  for (std::size_t i = 0; i < packed.files.size(); ++i) {
    out += "    {" + cpp_string(packed.files[i].key) + ", " +
           cpp_string(packed.files[i].content_type) + ", asset_" + std::to_string(i) + "},\n";
  }
  out += "};\n\n}  // namespace\n\n";
  out += "std::span<const shell::Asset> packaged_assets() { return assets; }\n\n";
  out +=
      "std::string_view script_csp_hash() { return " + cpp_string(packed.script_hash) + "; }\n\n";
  out +=
      "shell::Image window_icon() { return {.width = 32, .height = 32, .rgba = icon_rgba}; }\n\n";
  out += "}  // namespace kivo::config\n";
  return out;
}

std::expected<void, std::string> run(const fs::path& frontend, const fs::path& icon,
                                     const fs::path& output) {
  auto packed = pack_directory(frontend);
  if (!packed) return std::unexpected(packed.error());
  auto rgba = decode_rgba(icon, 32);
  if (!rgba) return std::unexpected(rgba.error());

  const std::string source = generate(*packed, *rgba);
  const fs::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) return std::unexpected("cannot write " + temporary.string());
  }
  std::error_code error;
  fs::rename(temporary, output, error);
  if (error) return std::unexpected("cannot write " + output.string() + ": " + error.message());
  return {};
}

}  // namespace kivo::pack

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: pack_assets <frontend directory> <32x32 icon PNG> <output .cpp>\n", stderr);
    return 2;
  }
  if (auto done = kivo::pack::run(argv[1], argv[2], argv[3]); !done) {
    std::fprintf(stderr, "pack_assets: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}
