// Find in page: WKWebView finds and selects each match, and says only whether there was one; the
// matches are counted by a script of our own world over the page's text, which the page cannot
// see. Built with ARC.
#import <WebKit/WebKit.h>

#include <memory>
#include <optional>

#include "shell/engine/text_mac.h"
#include "shell/engine/view_mac.h"

namespace kivo::shell::engine {

namespace {

// Case-insensitive and without overlaps, as the engine's own find goes from match to match.
NSString* const count_script =
    @"const needle = text.toLocaleLowerCase();"
     "const body = document.body;"
     "if (!needle || !body) return 0;"
     "const page = body.innerText.toLocaleLowerCase();"
     "let count = 0;"
     "for (let at = page.indexOf(needle); at !== -1; at = page.indexOf(needle, at + needle.length))"
     "  ++count;"
     "return count;";

// The match that find left selected, unless the user has selected something else since.
NSString* const deselect_script =
    @"const selection = getSelection();"
     "if (selection && selection.toString().toLocaleLowerCase() === text.toLocaleLowerCase())"
     "  selection.removeAllRanges();";

// What a first search has heard so far: WebKit's match and our count, in either order.
struct FirstSearch {
  std::optional<bool> found;
  std::optional<int> counted;
};

WKFindConfiguration* find_configuration(FindStep step) {
  WKFindConfiguration* configuration = [[WKFindConfiguration alloc] init];
  configuration.backwards = step == FindStep::previous;
  configuration.caseSensitive = NO;
  configuration.wraps = YES;
  return configuration;
}

}  // namespace

void MacView::find(const std::string& text, FindStep step) {
  NSString* needle = ns_string(text);
  find_text_ = text;
  if (step != FindStep::first) {
    std::weak_ptr<bool> alive = alive_;
    [view_ findString:needle
        withConfiguration:find_configuration(step)
        completionHandler:^(WKFindResult* result) {
          if (!alive.expired() && !result.matchFound) events_.found(0);
        }];
    return;
  }
  const std::uint64_t generation = next_find();
  if (text.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  auto heard = std::make_shared<FirstSearch>();
  // Found and counted: the count; found but not counted (a match in a frame): found, no count.
  auto report = [this, alive, heard, generation] {
    if (alive.expired() || !current_find(generation) || !heard->found || !heard->counted) return;
    if (!*heard->found) {
      events_.found(0);
    } else {
      events_.found(*heard->counted > 0 ? std::optional(*heard->counted) : std::nullopt);
    }
  };
  [view_ findString:needle
      withConfiguration:find_configuration(step)
      completionHandler:^(WKFindResult* result) {
        heard->found = result.matchFound != NO;
        report();
      }];
  [view_ callAsyncJavaScript:count_script
                   arguments:@{@"text" : needle}
                     inFrame:nil
              inContentWorld:shell_world()
           completionHandler:^(id value, NSError*) {
             NSNumber* count = [value isKindOfClass:[NSNumber class]] ? value : nil;
             heard->counted = count != nil ? count.intValue : 0;
             report();
           }];
}

void MacView::end_find() {
  next_find();  // what the search that ends still hears is dropped
  if (find_text_.empty()) return;
  [view_ callAsyncJavaScript:deselect_script
                   arguments:@{@"text" : ns_string(find_text_)}
                     inFrame:nil
              inContentWorld:shell_world()
           completionHandler:nil];
  find_text_.clear();
}

}  // namespace kivo::shell::engine
