#include "shell/rules/dialog_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::shell::rules {
namespace {

using Verdict = DialogGuard::Verdict;
using std::chrono::milliseconds;

constexpr const char* site = "https://miempresa.example";

// One step of a run, at a time in milliseconds from the start.
struct Step {
  enum Kind { open, close, close_blocking, user_print, window_gone } kind;
  int at_ms;
  Verdict expected = Verdict::show;  // for open and user_print
  std::uint64_t window = 1;
  const char* site = rules::site;
  int dialog = -1;  // for close: which admission so far (from 0), the last by default
};

void run(const char* name, std::initializer_list<Step> steps) {
  DialogGuard guard;
  const DialogGuard::Time start{};
  std::vector<DialogGuard::Admission> shown;
  int index = 0;
  for (const auto& step : steps) {
    const auto now = start + milliseconds(step.at_ms);
    switch (step.kind) {
      case Step::open:
      case Step::user_print: {
        const auto admission = step.kind == Step::open ? guard.open(step.window, step.site, now)
                                                       : guard.open_for_user(step.window);
        EXPECT_EQ(admission.verdict, step.expected) << name << ", step " << index;
        if (admission.verdict != Verdict::ignore) shown.push_back(admission);
        break;
      }
      case Step::close:
      case Step::close_blocking:
        ASSERT_FALSE(shown.empty()) << name;
        guard.closed(step.dialog < 0 ? shown.back() : shown.at(step.dialog), now,
                     step.kind == Step::close_blocking);
        break;
      case Step::window_gone:
        guard.window_gone(step.window);
        break;
    }
    ++index;
  }
}

TEST(DialogGuard, RepeatedDialogsOfferToBlockAndBlockedSitesAreIgnoredForTheRun) {
  using enum Verdict;
  run("spaced out", {{Step::open, 0, show},
                     {Step::close, 1000},
                     {Step::open, 4000, show},
                     {Step::close, 4500},
                     {Step::open, 7500, show}});
  run("soon after, declined", {{Step::open, 0, show},
                               {Step::close, 1000},
                               {Step::open, 1300, show_offering_block},
                               {Step::close, 1400},
                               {Step::open, 4399, show_offering_block},
                               {Step::close, 5000},
                               {Step::open, 8000, show}});
  // Time counts from the dismissal, not from the request: a dialog left open a long time is no
  // excuse for the next one.
  run("measured from dismissal",
      {{Step::open, 0, show}, {Step::close, 60000}, {Step::open, 60100, show_offering_block}});
  run("one at a time in a window", {{Step::open, 0, show},
                                    {Step::open, 700, ignore},
                                    {Step::user_print, 800, ignore},
                                    {Step::close, 1000},
                                    {Step::open, 1700, show_offering_block}});
  // A reload or a new page of the same site changes nothing: the count and the block are the
  // site's, in every window, for the rest of the run.
  run("blocked for the run", {{Step::open, 0, show},
                              {Step::close, 100},
                              {Step::open, 700, show_offering_block},
                              {Step::close_blocking, 900},
                              {Step::open, 1400, ignore},
                              {Step::open, 600000, ignore},
                              {Step::open, 600001, ignore, 2},
                              {Step::open, 600002, ignore, 3, "https://miempresa.example"}});
  run("other sites are not blocked with it",
      {{Step::open, 0, show},
       {Step::close_blocking, 100},
       {Step::open, 200, show, 1, "https://otra.example"},
       {Step::close, 300},
       {Step::open, 400, show, 2, "http://miempresa.example"}});
  run("soon after counts for the site across windows",
      {{Step::open, 0, show, 1}, {Step::close, 100}, {Step::open, 200, show_offering_block, 2}});
  run("windows wait for their own", {{Step::open, 0, show, 1},
                                     {Step::open, 100, show, 2, "https://otra.example"},
                                     {Step::open, 200, ignore, 2, "https://otra.example"}});
  // What a closed window showed is never answered: its next page may ask again.
  run("window gone",
      {{Step::open, 0, show, 7}, {Step::window_gone, 100, show, 7}, {Step::open, 200, show, 7}});
  // The user's own print: one at a time still, never blocked, and not counted.
  run("the user prints", {{Step::open, 0, show},
                          {Step::close_blocking, 100},
                          {Step::user_print, 200, show},
                          {Step::user_print, 300, ignore},
                          {Step::open, 350, ignore, 1, "https://otra.example"},
                          {Step::close, 400, show, 1},
                          {Step::user_print, 500, show},
                          {Step::close, 600},
                          {Step::open, 700, show, 1, "https://otra.example"}});
}

TEST(DialogGuard, SitesAreCountedBySchemeAndRegistrableDomain) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://app.miempresa.example/informes?x=1", "https://miempresa.example"},
      {"https://login.miempresa.example:8443/", "https://miempresa.example"},
      {"http://miempresa.example/", "http://miempresa.example"},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1"},
      {"HTTPS://APP.MiEmpresa.Example/", "https://miempresa.example"},
      {"about:blank", "about:"},
      {"data:text/html,x", "data:"},
      {"", ""},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(dialog_site(url), expected) << url;
}

}  // namespace
}  // namespace kivo::shell::rules
