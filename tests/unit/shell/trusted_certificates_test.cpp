/*
 * Exercises the file of accepted certificates and the file helpers from atomic_file.h.
 * Certificates are stored as a list with one entry per host, each holding host, fingerprint and
 * PEM text, and storing merges new entries into those already on disk. Parsing is tested
 * separately on damaged text. Tests that touch the disk each take their own directory from
 * temp_dir() and count its entries to catch leftover temporaries.
 */
#include "shell/store/trusted_certificates.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "shell/store/atomic_file.h"

namespace kivo::shell::store {
namespace {

std::filesystem::path temp_dir() {
  // mkdtemp edits the string in place, so the returned path is the real directory. The check is an
  // EXPECT because gtest's ASSERT macros do not compile in a function that returns a value.
  std::string pattern = (std::filesystem::temp_directory_path() / "kivo-certs-XXXXXX").string();
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  return pattern;
}

TEST(TrustedCertificates, OneCertificatePerHostSurvivesARoundTrip) {
  const auto dir = temp_dir();
  EXPECT_TRUE(read_trusted_certificates(dir).empty());
  const TrustedCertificate first[] = {{"a.example", "AA", "PEM-A1"}, {"b.example", "BB", "PEM-B"}};
  ASSERT_TRUE(store_trusted_certificates(dir, first));
  // A new certificate replaces the old.
  const TrustedCertificate second[] = {{"a.example", "A2", "PEM-A2"}};
  ASSERT_TRUE(store_trusted_certificates(dir, second));
  // The replaced host moves to the end: a, b becomes b, a with the new fingerprint. The comparison
  // depends on that order.
  EXPECT_EQ(read_trusted_certificates(dir),
            (std::vector<TrustedCertificate>{{"b.example", "BB", "PEM-B"},
                                             {"a.example", "A2", "PEM-A2"}}));
  struct stat st {};
  ASSERT_EQ(::stat((dir / trusted_certificates_file).c_str(), &st), 0);
  // The mask 0077 picks the group and other bits: mode 0600 leaves 0, while 0644 would leave 044.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "other users can read the file";
  // Nothing but the file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  std::filesystem::remove_all(dir);
}

TEST(TrustedCertificates, DamagedFilesTrustNothingOrOnlyWholeEntries) {
  EXPECT_EQ(parse_trusted_certificates(""), std::nullopt);
  EXPECT_EQ(parse_trusted_certificates("[1,2]"), std::nullopt);
  EXPECT_EQ(parse_trusted_certificates(R"({"certificates": {}})"), std::nullopt);
  // Host "a" lacks its PEM text and 7 is not an object, so both are skipped and only "b" is kept.
  EXPECT_EQ(parse_trusted_certificates(
                R"({"certificates": [{"host": "a", "sha256": "1"},
                                     {"host": "b", "sha256": "2", "pem": "P"}, 7]})"),
            (std::vector<TrustedCertificate>{{"b", "2", "P"}}));
}

TEST(TrustedCertificates, FingerprintsReadAsUpperCasePairs) {
  // 0x0a must read "0A": the leading zero stays, so each byte takes two digits.
  const std::array<unsigned char, 3> digest{0x0a, 0xff, 0x10};
  EXPECT_EQ(fingerprint_text(digest), "0A:FF:10");
  EXPECT_EQ(fingerprint_text({}), "");
}

TEST(AtomicFile, ReadsOnlyRegularFilesAndNeverWaitsOnAPipe) {
  const auto dir = temp_dir();
  // Opening a pipe for reading normally blocks until a writer appears. Nobody writes here, so a
  // plain open would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_regular_file(dir / "pipe"), std::nullopt);
  EXPECT_EQ(read_regular_file(dir), std::nullopt);
  EXPECT_EQ(read_regular_file(dir / "missing"), std::nullopt);
  ASSERT_TRUE(replace_file(dir / "f", "uno", 0644));
  ASSERT_TRUE(replace_file(dir / "f", "dos", 0644));
  EXPECT_EQ(read_regular_file(dir / "f"), "dos");
  // A target that cannot be replaced leaves no temporary file behind.
  std::filesystem::create_directory(dir / "d");
  // With a file inside, "d" is a non-empty directory, which a rename cannot replace.
  std::ofstream(dir / "d" / "x") << "x";
  EXPECT_FALSE(replace_file(dir / "d", "tres", 0644));
  // The three entries are the pipe, "f" and "d"; a forgotten temporary would make four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kivo::shell::store
