/*
 * Maps a request path to a packaged file and returns its Brotli data decompressed. serve_asset
 * first asks find_asset for the entry, then expands the entry's bytes in memory, so each call
 * decompresses afresh and nothing is cached here. A path without a match still gets the index
 * page, which means a missing file shows up as that page and not as an error.
 */
#include "shell/bridge/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <string>

namespace kivo::shell::bridge {

namespace {

const Asset* exact(std::span<const Asset> assets, std::string_view key) {
  const auto it = std::ranges::find(assets, key, &Asset::key);
  return it == assets.end() ? nullptr : &*it;
}

std::expected<std::string, std::string> decompress(std::span<const std::uint8_t> brotli) {
  std::string out;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr)
    return std::unexpected("no hay memoria para descomprimir un archivo empaquetado");
  const std::uint8_t* next_in = brotli.data();
  std::size_t available_in = brotli.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // With no output space offered, the decoder keeps its output in its own buffer, and the inner
    // loop drains that buffer before the next round. Truncated input ends the outer loop with a
    // needs-more-input result, which is not success.
    std::size_t available_out = 0;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, nullptr,
                                           nullptr);
    const std::uint8_t* chunk = nullptr;
    std::size_t chunk_size = 0;
    while ((chunk = BrotliDecoderTakeOutput(state, &chunk_size)) != nullptr && chunk_size > 0) {
      out.append(reinterpret_cast<const char*>(chunk), chunk_size);
    }
  }
  BrotliDecoderDestroyInstance(state);
  // Input left over after the end of the stream is as corrupt as a stream cut short.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
    return std::unexpected("un archivo empaquetado está dañado");
  }
  return out;
}

}  // namespace

const Asset* find_asset(std::span<const Asset> assets, std::string_view path) {
  // For example "docs/" becomes "/docs", which is tried as "/docs", "/docs.html" and
  // "/docs/index.html" in that order, so an exact key wins over the appended forms. A lone "/"
  // becomes empty and goes straight to the index page.
  std::string key(path);
  if (!key.empty() && key.back() == '/') key.pop_back();
  if (!key.empty() && key.front() != '/') key.insert(0, 1, '/');
  if (key.empty()) return exact(assets, "/index.html");

  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (const Asset* asset = exact(assets, candidate)) return asset;
  }
  return exact(assets, "/index.html");
}

std::expected<ServedAsset, std::string> serve_asset(std::span<const Asset> assets,
                                                    std::string_view path) {
  const Asset* asset = find_asset(assets, path);
  if (asset == nullptr) return std::unexpected("falta index.html entre los archivos empaquetados");
  auto body = decompress(asset->brotli);
  if (!body) return std::unexpected(body.error());
  return ServedAsset{std::string(asset->content_type), std::move(*body)};
}

}  // namespace kivo::shell::bridge
