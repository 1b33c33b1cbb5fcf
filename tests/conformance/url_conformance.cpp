// Runs the parser over a table of cases and prints every case that fails, then one summary line.
// Each entry's keys tell its format:
//   {"input", "base", "href"... | "failure"}  URL parser cases (web-platform-tests urltestdata,
//                                            and our own url_cases.json)
//   {"input", "output": "host" | null}       domain to ASCII through "https://<input>/x"
//   {"input", "output": {"utf-8": ...}}      query and fragment percent-encoding
//   {"input", "output", "error"}             normalize_url (our own address cases)
// Plain strings are comments.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/server_address.h"
#include "url/url.h"

namespace {

using Json = nlohmann::json;

struct Tally {
  int passed = 0;
  int failed = 0;
  int skipped = 0;
};

std::string as_json(const std::string& text) { return Json(text).dump(); }

std::string describe_case(const Json& entry) {
  std::string out = "input " + entry["input"].dump();
  if (entry.contains("base") && !entry["base"].is_null()) out += " base " + entry["base"].dump();
  return out;
}

// Collects the mismatches of one case; the case passes when there are none.
class Check {
 public:
  void equal(std::string_view field, const std::string& got, const std::string& want) {
    if (got != want) {
      problems_.push_back(std::string(field) + ": got " + as_json(got) + ", want " + as_json(want));
    }
  }
  void fail(std::string problem) { problems_.push_back(std::move(problem)); }
  void report(const std::string& what, Tally& tally) const {
    if (problems_.empty()) {
      ++tally.passed;
      return;
    }
    ++tally.failed;
    std::cout << "FAIL " << what << "\n";
    for (const auto& problem : problems_) std::cout << "  " << problem << "\n";
  }

 private:
  std::vector<std::string> problems_;
};

void run_url_case(const Json& entry, Tally& tally) {
  Check check;
  const std::string input = entry["input"].get<std::string>();
  std::optional<kivo::url::Url> base;
  if (!entry["base"].is_null()) {
    auto parsed_base = kivo::url::parse(entry["base"].get<std::string>());
    if (!parsed_base) {
      // The URL constructor throws on an invalid base before it looks at the input: an entry
      // that expects a failure passes, any other fails.
      if (!entry.value("failure", false)) check.fail("base does not parse: " + parsed_base.error());
      check.report(describe_case(entry), tally);
      return;
    }
    base = std::move(*parsed_base);
  }
  const auto url = kivo::url::parse(input, base ? &*base : nullptr);
  if (entry.value("failure", false)) {
    if (url) check.fail("parsed as " + as_json(url->href()) + ", want failure");
    // Inputs that fail alone but resolve against a base URL of the given kind (one whose
    // scheme matches, when the input names one).
    const std::string relative_to = entry.value("relativeTo", "");
    if (!relative_to.empty()) {
      bool resolves = false;
      for (const char* hierarchical : {"http://example.org/a/b", "https://example.org/a/b"}) {
        const auto base_url = kivo::url::parse(hierarchical);
        resolves = resolves || kivo::url::parse(input, &*base_url).has_value();
      }
      if (!resolves) check.fail("does not resolve against a hierarchical base");
      const auto opaque = kivo::url::parse("sc:opaque");
      if (relative_to == "any-base" && !kivo::url::parse(input, &*opaque)) {
        check.fail("does not resolve against an opaque-path base");
      }
    }
  } else if (!url) {
    check.fail("failed (" + url.error() + "), want " + as_json(entry["href"].get<std::string>()));
  } else {
    check.equal("href", url->href(), entry["href"]);
    if (entry.contains("origin")) check.equal("origin", url->origin(), entry["origin"]);
    check.equal("protocol", url->protocol(), entry["protocol"]);
    check.equal("username", url->username(), entry["username"]);
    check.equal("password", url->password(), entry["password"]);
    check.equal("host", url->host(), entry["host"]);
    check.equal("hostname", url->hostname(), entry["hostname"]);
    check.equal("port", url->port(), entry["port"]);
    check.equal("pathname", url->pathname(), entry["pathname"]);
    check.equal("search", url->search(), entry["search"]);
    check.equal("hash", url->hash(), entry["hash"]);
  }
  check.report(describe_case(entry), tally);
}

void run_host_case(const Json& entry, Tally& tally) {
  Check check;
  const std::string input = entry["input"].get<std::string>();
  if (input.empty()) {
    // "https:///x" reads "x" as the host: an empty domain cannot be tested through a URL.
    ++tally.skipped;
    return;
  }
  const auto url = kivo::url::parse("https://" + input + "/x");
  if (entry["output"].is_null()) {
    if (url) check.fail("host " + as_json(url->host()) + ", want failure");
  } else if (!url) {
    check.fail("failed (" + url.error() + "), want " + entry["output"].dump());
  } else {
    const std::string want = entry["output"];
    check.equal("host", url->host(), want);
    check.equal("hostname", url->hostname(), want);
    check.equal("pathname", url->pathname(), "/x");
    check.equal("href", url->href(), "https://" + want + "/x");
  }
  check.report(describe_case(entry), tally);
}

void run_percent_encoding_case(const Json& entry, Tally& tally) {
  const std::string input = entry["input"].get<std::string>();
  const std::string address = "https://doesnotmatter.invalid/?" + input + "#" + input;
  for (const auto& [encoding, expected] : entry["output"].items()) {
    if (encoding != "utf-8") {
      // Legacy encodings only apply to documents with another encoding; we are always UTF-8.
      ++tally.skipped;
      continue;
    }
    Check check;
    const auto url = kivo::url::parse(address);
    if (!url) {
      check.fail("failed: " + url.error());
    } else {
      check.equal("search", url->search(), "?" + expected.get<std::string>());
      check.equal("hash", url->hash(), "#" + expected.get<std::string>());
    }
    check.report(describe_case(entry) + " encoding utf-8", tally);
  }
}

void run_address_case(const Json& entry, Tally& tally) {
  Check check;
  const auto result = kivo::server::normalize_url(entry["input"].get<std::string>());
  const std::string got = result ? *result : "error " + as_json(result.error());
  if (!entry["output"].is_null()) {
    check.equal("result", got, entry["output"].get<std::string>());
  } else {
    const std::string kind = entry["error"].get<std::string>();
    std::string message;
    if (kind == "empty") {
      message = "Escribe la URL de tu KIVO.";
    } else if (kind == "invalid") {
      message = "La URL no es válida. Ejemplo: " + std::string(kivo::server::example_address);
    } else {
      check.fail("unknown error kind " + as_json(kind));
    }
    if (!message.empty()) check.equal("result", got, "error " + as_json(message));
  }
  check.report(describe_case(entry), tally);
}

// Lone surrogates cannot become UTF-8. The browsers' URL constructor turns them into U+FFFD
// (its argument is a USVString), so the escapes are rewritten the same way before parsing.
std::string replace_lone_surrogates(const std::string& text) {
  auto escape_at = [&text](std::size_t i) -> int {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    int value = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
      const char c = text[k];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const int value = escape_at(i);
    const bool high = value >= 0xD800 && value <= 0xDBFF;
    const int next = high ? escape_at(i + 6) : -1;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.append(text, i, 2);  // any other escape, including an escaped backslash
      i += 1;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: url_conformance FILE.json\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "cannot open " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  Json cases;
  try {
    cases = Json::parse(replace_lone_surrogates(contents.str()));
  } catch (const Json::exception& error) {
    std::cerr << argv[1] << ": " << error.what() << "\n";
    return 2;
  }
  if (!cases.is_array()) {
    std::cerr << argv[1] << ": not a JSON array\n";
    return 2;
  }

  Tally tally;
  for (const auto& entry : cases) {
    if (!entry.is_object()) continue;
    if (entry.contains("error")) {
      run_address_case(entry, tally);
    } else if (entry.contains("output") && entry["output"].is_object()) {
      run_percent_encoding_case(entry, tally);
    } else if (entry.contains("output")) {
      run_host_case(entry, tally);
    } else {
      run_url_case(entry, tally);
    }
  }
  std::cout << tally.passed << " passed, " << tally.failed << " failed";
  if (tally.skipped > 0) std::cout << ", " << tally.skipped << " skipped";
  std::cout << "\n";
  return tally.failed == 0 ? 0 : 1;
}
