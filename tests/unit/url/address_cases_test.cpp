// normalize_url over the shared table of address cases (also read by the page's own check).
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/server_address.h"

namespace {

// One row of the table: what the user types, and either the normal form or the kind of error.
struct AddressCase {
  std::string input;
  std::optional<std::string> output;
  std::string error;  // "empty", "invalid" or empty when the case succeeds
};

// The table's path comes from the build as a macro. A missing file or key makes the JSON library
// throw, which fails the test instead of leaving it with no rows. A null output or error leaves
// its field unset.
std::vector<AddressCase> load_cases() {
  std::ifstream file(KIVO_ADDRESS_CASES);
  const auto rows = nlohmann::json::parse(file);
  std::vector<AddressCase> cases;
  for (const auto& row : rows) {
    AddressCase c;
    c.input = row.at("input").get<std::string>();
    if (!row.at("output").is_null()) c.output = row.at("output").get<std::string>();
    if (!row.at("error").is_null()) c.error = row.at("error").get<std::string>();
    cases.push_back(std::move(c));
  }
  return cases;
}

// Maps the table's short error kinds to the exact text users see. An unknown kind is reported as a
// failure here, so a typo in the table cannot go unnoticed.
std::string expected_message(const std::string& kind) {
  if (kind == "empty") return "Escribe la URL de tu KIVO.";
  if (kind == "invalid") return "La URL no es válida. Ejemplo: https://kivo.miempresa.example";
  ADD_FAILURE() << "unknown error kind " << kind;
  return {};
}

TEST(AddressCases, TableIsComplete) {
  const auto cases = load_cases();
  ASSERT_GE(cases.size(), 19u);
  for (const auto& c : cases) {
    // Exactly one of output and error must be set: both sides are equal when a row has both or
    // neither.
    EXPECT_NE(c.output.has_value(), !c.error.empty()) << "row " << c.input;
  }
}

TEST(AddressCases, EveryRowNormalizesAsListed) {
  for (const auto& c : load_cases()) {
    // Adds the input to any failure below, since every row runs through the same lines.
    SCOPED_TRACE("input: " + c.input);
    const auto result = kivo::server::normalize_url(c.input);
    if (c.output) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(*result, *c.output);
    } else {
      ASSERT_FALSE(result.has_value()) << *result;
      EXPECT_EQ(result.error(), expected_message(c.error));
    }
  }
}

TEST(AddressCases, NormalFormIsAFixedPoint) {
  // Counts the rows really tried, so a table with few valid outputs cannot pass by skipping nearly
  // everything.
  int checked = 0;
  for (const auto& c : load_cases()) {
    if (!c.output) continue;
    // Normalizing twice must change nothing, so a stored address can be normalized again and still
    // compare equal.
    const auto again = kivo::server::normalize_url(*c.output);
    ASSERT_TRUE(again.has_value()) << *c.output;
    EXPECT_EQ(*again, *c.output);
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

// The example address must pass the same rules as typed input and come out unchanged.
TEST(AddressCases, ExampleAddressIsItselfNormal) {
  const auto result = kivo::server::normalize_url(kivo::server::example_address);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, kivo::server::example_address);
}

}  // namespace
