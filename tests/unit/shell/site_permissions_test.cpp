/*
 * Drives remembered permission answers through their whole life: looked up in memory, written as
 * JSON text and read back, merged into a file, and phrased as a question in Spanish. An answer is
 * keyed by origin and kind, and a lookup has three outcomes: allowed, blocked or not yet answered.
 * The disk test keeps its own set in step with remember() and compares it with what the store
 * returns and reloads. That test works in a fresh directory under /tmp and removes it at the end.
 */
#include "shell/store/site_permissions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace kivo::shell::store {
namespace {

using enum SitePermission;
constexpr auto site = "https://kivo.miempresa.example";

TEST(SitePermissions, RequestsOfSeveralKindsNeedEveryAnswer) {
  SitePermissions p;
  p.remember(site, camera, true);
  p.remember(site, geolocation, false);
  struct Case {
    std::vector<SitePermission> kinds;
    std::optional<bool> expected;
  };
  // One block settles the whole request: camera allowed with geolocation blocked gives false.
  // Camera allowed with microphone unanswered gives nullopt, since part of the request is still
  // open. An empty list of kinds also gives nullopt, not a yes that nobody gave.
  const Case cases[] = {
      {{camera}, true},
      {{geolocation}, false},
      {{notifications}, std::nullopt},
      {{camera, microphone}, std::nullopt},
      {{camera, geolocation}, false},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(p.answer(site, c.kinds), c.expected);
  EXPECT_EQ(p.answer("https://otro.example", std::vector{camera}), std::nullopt);
  // The port is part of the key, so an answer given to the default port does not carry over to
  // 8443.
  EXPECT_EQ(p.answer("https://kivo.miempresa.example:8443", std::vector{camera}), std::nullopt);
}

TEST(SitePermissions, TheFileTextKeepsEveryAnswerAndSkipsWhatItDoesNotKnow) {
  SitePermissions p;
  p.remember(site, notifications, true);
  p.remember(site, geolocation, false);
  p.remember("http://127.0.0.1:8080", microphone, true);
  EXPECT_EQ(parse_site_permissions(serialise_site_permissions(p)), p);

  // One bad entry must not cost the others. Of a.example only notifications and microphone
  // survive: "maybe" and true are neither "allow" nor "block", and "teleport" is no known kind.
  // The file: origin, the origin with a path and the site whose value is a string are dropped
  // whole.
  const auto parsed = parse_site_permissions(R"({"version": 1, "sites": {
    "https://a.example": {"notifications": "allow", "camera": "maybe", "teleport": "allow",
                          "geolocation": true, "microphone": "block"},
    "file:///etc": {"notifications": "allow"},
    "https://b.example/path": {"notifications": "allow"},
    "https://c.example": "allow"}})");
  SitePermissions expected;
  expected.remember("https://a.example", notifications, true);
  expected.remember("https://a.example", microphone, false);
  EXPECT_EQ(parsed, expected);

  // Text with the wrong outer shape gives nullopt, which callers can tell from a valid file
  // without answers. A byte order mark before the braces is enough to be refused.
  for (const char* broken : {"", "{", "[]", R"({"sites": []})", "\xEF\xBB\xBF{}", "null"}) {
    EXPECT_EQ(parse_site_permissions(broken), std::nullopt) << broken;
  }
}

TEST(SitePermissions, SavedAtomicallyAndLoadedBack) {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
  char pattern[] = "/tmp/kivo-permissions-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  // Neither "datos" nor "com.example" exists yet: loading must read that as no answers, and the
  // first store must create both.
  const auto file = root / "datos" / "com.example" / site_permissions_file;
  EXPECT_EQ(load_site_permissions(file), SitePermissions{});

  SitePermissions p;
  p.remember(site, notifications, true);
  const PermissionAnswer first[] = {{site, notifications, true}};
  ASSERT_TRUE(store_site_permissions(file, first));
  p.remember(site, geolocation, false);
  // Only the new answer is passed. The result must still hold the first one, so storing merges
  // with what the file already has.
  const PermissionAnswer second[] = {{site, geolocation, false}};
  const auto stored = store_site_permissions(file, second);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->now, p);
  EXPECT_EQ(stored->notice, std::nullopt);
  EXPECT_EQ(load_site_permissions(file), p);
  // Only the file itself is left: no temporary beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  // Creating or renaming an entry needs write permission on the folder, so taking it away makes
  // the save fail while the old file stays readable.
  std::filesystem::permissions(
      file.parent_path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(file.parent_path().c_str(), W_OK) != 0) {  // not when the tests run as root
    const PermissionAnswer third[] = {{site, camera, true}};
    const auto refused = store_site_permissions(file, third);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "No se pudo guardar tu respuesta sobre los permisos de kivo.miempresa.example: "
              "Permission denied. Valdrá solo hasta que cierres la aplicación.");
    // A refused save leaves the earlier answers as they were.
    EXPECT_EQ(load_site_permissions(file), p);
  }
  // Write permission has to come back first, or remove_all could not delete the file inside.
  std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all);
  std::filesystem::remove_all(root);
}

TEST(SitePermissions, QuestionsNameTheSite) {
  struct Case {
    const char* origin;
    std::vector<SitePermission> kinds;
    const char* expected;
  };
  const Case cases[] = {
      {site, {notifications}, "¿Permitir que kivo.miempresa.example te envíe notificaciones?"},
      {site, {geolocation}, "¿Permitir que kivo.miempresa.example conozca tu ubicación?"},
      {site, {camera}, "¿Permitir que kivo.miempresa.example use tu cámara?"},
      {site, {microphone}, "¿Permitir que kivo.miempresa.example use tu micrófono?"},
      {site,
       {camera, microphone},
       "¿Permitir que kivo.miempresa.example use tu cámara y tu micrófono?"},
      {"http://127.0.0.1:8080",
       {notifications},
       "¿Permitir que 127.0.0.1:8080 te envíe notificaciones?"},
  };
  for (const auto& c : cases) EXPECT_EQ(permission_question(c.origin, c.kinds), c.expected);

  for (const char* yes : {"https://a.example", "http://127.0.0.1:8080", "http://[::1]:8080"}) {
    EXPECT_TRUE(askable_origin(yes)) << yes;
  }
  for (const char* no : {"", "null", "file://", "https://", "kivo://localhost", "https://a/b",
                         "http://[::1]:80", "about:blank", "data:text/html,x"}) {
    EXPECT_FALSE(askable_origin(no)) << no;
  }
}

}  // namespace
}  // namespace kivo::shell::store
