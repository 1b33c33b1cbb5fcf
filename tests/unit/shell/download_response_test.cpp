#include "shell/rules/download_response.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivo::shell::rules {
namespace {

TEST(DownloadResponse, OnlyASuccessWithABodyIsSavedAsAFile) {
  struct Case {
    ResponseFacts response;
    bool saved;
  };
  const Case cases[] = {
      {{.status = 200, .can_show = true, .attachment = false}, false},  // a page
      {{.status = 200, .can_show = false, .attachment = false}, true},  // a type it cannot show
      {{.status = 200, .can_show = true, .attachment = true}, true},    // an attachment
      {{.status = 206, .can_show = false}, true},
      {{.status = 299, .can_show = false}, true},
      // A server's error page or an empty answer is shown, never saved, attachment or not.
      {{.status = 404, .can_show = false}, false},
      {{.status = 500, .can_show = true, .attachment = true}, false},
      {{.status = 204, .can_show = false}, false},
      {{.status = 205, .can_show = false, .attachment = true}, false},
      {{.status = 199, .can_show = false}, false},
      {{.status = 300, .can_show = false}, false},
      {{.status = 0, .can_show = false}, false},
      // file:, data: and blob: answers have no status.
      {{.status = std::nullopt, .can_show = false}, true},
      {{.status = std::nullopt, .can_show = true}, false},
  };
  for (const auto& [response, saved] : cases) {
    EXPECT_EQ(saved_as_file(response), saved)
        << "status " << response.status.value_or(-1) << " can_show " << response.can_show
        << " attachment " << response.attachment;
  }
}

TEST(DownloadResponse, ATransferIsCutShortOnlyWhenAnUnencodedBodyCameShort) {
  struct Case {
    std::optional<std::uint64_t> announced;
    std::uint64_t received;
    std::string encoding;
    bool cut;
  };
  const Case cases[] = {
      {1000, 999, "", true},
      {1000, 1000, "", false},
      {1000, 1200, "", false},
      {1000, 10, "identity", true},
      {1000, 10, " Identity ", true},
      // Counted after decoding: no comparison is possible.
      {1000, 10, "gzip", false},
      {1000, 10, "br", false},
      // Nothing announced.
      {std::nullopt, 0, "", false},
      {0, 0, "", false},
  };
  for (const auto& [announced, received, encoding, cut] : cases) {
    EXPECT_EQ(cut_short(announced, received, encoding), cut)
        << announced.value_or(0) << " announced, " << received << " received, '" << encoding << "'";
  }
}

}  // namespace
}  // namespace kivo::shell::rules
