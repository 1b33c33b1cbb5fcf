/*
 * Turns what the engine asks for one window's page into dialogs and notices of the shell, and
 * passes the outcome back through the callback where a request brought one. What can be decided at
 * once, by the dialog guard or by permission answers already held, is decided inside the engine's
 * call; what needs the user goes through later(), so that dialogs open from the event loop. The
 * dialog's callback settles the shared state (open count, guard, permission queue) before the page
 * gets its answer. Callbacks that may outlast the window carry its label and serial, and look the
 * frame up again.
 */
#include "shell/wx/page_requests.h"

#include <algorithm>
#include <chrono>

#include "shell/rules/download_notices.h"
#include "shell/system/opener.h"
#include "shell/wx/attention.h"
#include "shell/wx/frame.h"
#include "shell/wx/notice_bar.h"
#include "shell/wx/page_dialogs.h"
#include "shell/wx/page_services.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::wx {

namespace {

using Clock = std::chrono::steady_clock;
using Verdict = rules::DialogGuard::Verdict;

// The frame that still is the program's window of that label, if any.
ShellFrame* live_frame(ShellApp& app, const std::string& label, std::uint64_t serial) {
  // The label alone is not enough: a newer window may carry the same one. The serial must match
  // too, otherwise the caller gets null, as if the window were gone.
  ShellFrame* frame = app.find_frame(label);
  return frame != nullptr && frame->serial() == serial ? frame : nullptr;
}

}  // namespace

// Label and serial are copied, so that a callback can carry them by value and look for the window
// without touching the frame.
PageRequests::PageRequests(ShellApp& app, ShellFrame& frame)
    : app_(app), frame_(frame), label_(frame.label()), serial_(frame.serial()) {}

// A dialog dropped along with its window may never report that it closed, so the guard is told by
// serial.
PageRequests::~PageRequests() { app_.dialog_guard().window_gone(serial_); }

// Only the dismissals end with the document. Answers that the user did give are kept by
// PageServices and hold for later pages too.
void PageRequests::page_loaded() { dismissed_.clear(); }

void PageRequests::expect_program_alert(std::string message) {
  program_alerts_.push_back(std::move(message));
}

void PageRequests::later(std::function<void()> job) {
  // Jobs run in the order they were queued. Everything a job needs must be captured by value, as
  // the engine's call and its arguments are gone by then.
  frame_.CallAfter([this, job = std::move(job)] {
    if (live_frame(app_, label_, serial_) == &frame_) job();
  });
}

void PageRequests::script_dialog(engine::ScriptDialog dialog,
                                 std::function<void(engine::ScriptDialogAnswer)> answer) {
  if (dialog.kind == engine::ScriptDialog::Kind::alert) {
    // Each expected message covers one alert: the entry is erased on its match, so a message
    // expected twice lets two alerts through and a third with the same text counts as the page's.
    // This comes before the guard, so a block on the page's dialogs does not swallow the program's
    // message.
    if (const auto ours = std::ranges::find(program_alerts_, dialog.message);
        ours != program_alerts_.end()) {
      program_alerts_.erase(ours);
      show_program_alert(std::move(dialog), std::move(answer));
      return;
    }
  }
  auto& guard = app_.dialog_guard();
  const std::string url = frame_.view() != nullptr ? frame_.view()->url() : std::string();
  const auto admission = guard.open(serial_, rules::dialog_site(url), Clock::now());
  if (admission.verdict == Verdict::ignore) {
    // As if dismissed at once: alert returns, confirm gives false, prompt null.
    answer({});
    return;
  }
  // Counted before the job is queued, so dialog_open() is already true while the dialog waits for
  // the loop.
  ++dialogs_open_;
  // The host is read now, not when the job runs, so the dialog names the site the frame showed at
  // the time of the request.
  later([this, dialog = std::move(dialog), answer = std::move(answer), admission,
         site = frame_.foreign_host()] {
    const bool prompt = dialog.kind == engine::ScriptDialog::Kind::prompt;
    ask_page_dialog(
        frame_, dialog, admission.verdict == Verdict::show_offering_block, site,
        [this, answer, admission, prompt](PageDialogChoice choice) {
          // The count and the guard come first: the answer lets the page's script go on, and a
          // dialog it opens next must be judged with this one closed.
          --dialogs_open_;
          app_.dialog_guard().closed(admission, Clock::now(), choice.block);
          // Text goes back only for an accepted prompt. An accepted but empty prompt gives an
          // empty string, a cancelled one gives no text, and the script can tell the two apart.
          answer({.confirmed = choice.accepted,
                  .text = prompt && choice.accepted ? std::optional(choice.text) : std::nullopt});
        });
  });
}

void PageRequests::show_program_alert(engine::ScriptDialog dialog,
                                      std::function<void(engine::ScriptDialogAnswer)> answer) {
  ++dialogs_open_;
  later([this, dialog = std::move(dialog), answer = std::move(answer)] {
    // No check box for blocking and no site, since the message is the program's. The guard never
    // admitted this dialog, so it is not told of the closing, and the choice is ignored because an
    // alert has only one outcome.
    ask_page_dialog(frame_, dialog, false, std::nullopt, [this, answer](const PageDialogChoice&) {
      --dialogs_open_;
      answer({});
    });
  });
}

void PageRequests::print_requested(bool by_user, PrintDialog open_print_dialog) {
  auto& guard = app_.dialog_guard();
  const std::string url = frame_.view() != nullptr ? frame_.view()->url() : std::string();
  // A print the user asked for is admitted without regard to site or time; the page's own request
  // is judged like its other dialogs.
  const auto admission = by_user ? guard.open_for_user(serial_)
                                 : guard.open(serial_, rules::dialog_site(url), Clock::now());
  // At most one print dialog (or page dialog) per window, whatever the page reloads.
  if (admission.verdict == Verdict::ignore) return;
  // The guard outlives every window: the print dialog may go with its window, after this.
  auto print = [&guard, open_print_dialog = std::move(open_print_dialog),
                admission](const PageDialogChoice& choice) {
    // A refusal of our question ends the admission here. Otherwise it stays open until the print
    // dialog reports its end, and the block choice made in the question is carried along to that
    // moment.
    if (!choice.accepted) {
      guard.closed(admission, Clock::now(), choice.block);
      return;
    }
    open_print_dialog([&guard, admission, block = choice.block] {
      guard.closed(admission, Clock::now(), block);
    });
  };
  later([this, print = std::move(print), admission] {
    // Our own question first: the print dialog itself has no room for the check box.
    if (admission.verdict == Verdict::show_offering_block) {
      ask_print_again(frame_, print);
    } else {
      print({.accepted = true});
    }
  });
}

bool PageRequests::answered_without_asking(Asked& asked) const {
  const auto& [origin, kinds] = asked.request;
  // The order matters: an origin that may not ask, or an empty request, is refused before anything
  // is looked up. A remembered answer then wins over a dismissal.
  if (!store::askable_origin(origin) || kinds.empty()) {
    asked.answer(false);
    return true;
  }
  if (const auto known = app_.page_services().remembered(origin, kinds)) {
    asked.answer(*known);
    return true;
  }
  // One dismissed kind refuses the whole request: if a page asks for two kinds and the user closed
  // a question about one of them, the answer is no for both.
  const bool dismissed = std::ranges::any_of(kinds, [&](store::SitePermission kind) {
    return dismissed_.contains({origin, kind});
  });
  if (dismissed) asked.answer(false);
  return dismissed;
}

void PageRequests::permission_requested(engine::PermissionRequest request,
                                        std::function<void(bool allowed)> answer) {
  Asked asked{std::move(request), std::move(answer)};
  if (answered_without_asking(asked)) return;
  permission_queue_.push_back(std::move(asked));
  // The flag is set before the job is queued, so a second request that arrives before the loop
  // runs only joins the queue and no second question starts.
  if (asking_permission_) return;
  asking_permission_ = true;
  later([this] { ask_permissions(); });
}

// One question at a time; requests that come meanwhile wait their turn, and may find their
// answer given by then.
void PageRequests::ask_permissions() {
  // Example: three requests for the same origin and kind are queued and the user allows the first.
  // The other two then find the remembered answer here and are granted without a question.
  while (!permission_queue_.empty() && answered_without_asking(permission_queue_.front())) {
    permission_queue_.pop_front();
  }
  if (permission_queue_.empty()) {
    asking_permission_ = false;
    return;
  }
  // The request stays at the front while its question shows. Requests that come meanwhile are
  // appended, which leaves this reference valid and the front unchanged for the callback.
  const auto& next = permission_queue_.front().request;
  ask_permission(frame_, store::permission_question(next.origin, next.kinds),
                 [this](const PageDialogChoice& choice) {
                   // Taken off the queue before the answer is given: if the page asks again from
                   // within it, the new request is appended behind the others, with the flag still
                   // set.
                   Asked asked = std::move(permission_queue_.front());
                   permission_queue_.pop_front();
                   const auto& [origin, kinds] = asked.request;
                   if (choice.dismissed) {
                     for (const auto kind : kinds) dismissed_.insert({origin, kind});
                   } else {
                     app_.page_services().remember(origin, kinds, choice.accepted, frame_);
                   }
                   asked.answer(choice.accepted);
                   // Goes on to the next question; the flag falls only when the queue is found
                   // empty.
                   ask_permissions();
                 });
}

void PageRequests::notify(std::string title, std::string body, std::string action_label,
                          std::function<void()> action) {
  // Built before the title and body are moved into the notification: "Title — Body", or the title
  // alone when there is no body.
  auto notice = title + (body.empty() ? "" : " — " + body);
  // Holds the application, label and serial instead of this object, as the notifier is shared by
  // all windows and may report after this one has closed. The notice is then dropped.
  auto unreachable = [&app = app_, label = label_, serial = serial_, notice = std::move(notice),
                      action_label, action] {
    if (ShellFrame* frame = live_frame(app, label, serial)) {
      show_notice(*frame, notice, action_label, action);
    }
  };
  app_.page_services().notifier().show({.title = std::move(title),
                                        .body = std::move(body),
                                        .action_label = std::move(action_label),
                                        .on_action = std::move(action)},
                                       std::move(unreachable));
}

void PageRequests::notification(engine::PageNotification notification,
                                std::function<void()> clicked) {
  // The window in the background draws the user's eye too.
  later([this] { ask_for_attention(frame_); });
  // The click may come long after the window has closed. Focusing depends on finding the window
  // again; the page's callback is called either way.
  notify(std::move(notification.title), std::move(notification.body), {},
         [&app = app_, label = label_, serial = serial_, clicked = std::move(clicked)] {
           if (ShellFrame* frame = live_frame(app, label, serial)) frame->request_focus();
           clicked();
         });
}

void PageRequests::download_ended(engine::DownloadOutcome outcome) {
  if (outcome.failure) {
    notify(rules::download_failed_title(outcome.name),
           rules::download_failure_reason(*outcome.failure), {}, {});
    return;
  }
  // The folder is ours to open, not the page's: a local path for the system's opener.
  const auto folder = outcome.folder.string();
  // The button's action owns a copy of the folder, so it works without the window or the outcome.
  notify(rules::download_done_title(outcome.name), rules::download_saved_in(folder),
         std::string(rules::open_folder_label), [folder] { (void)system::start_opener(folder); });
}

}  // namespace kivo::shell::wx
