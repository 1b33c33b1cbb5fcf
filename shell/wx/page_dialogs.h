// The native questions that stand over a window's page: a page's own dialogs (alert, confirm,
// prompt), the question before printing again, before leaving a page, and whether a site may
// have a permission. Titled with the window's title, in Spanish, modal for the window's page
// only: its menu, its keys and its close button stay the user's, Ctrl+Q quits from the question
// too, and nothing waits in a nested event loop. Each returns at once and calls `done` once the
// user has answered; never when the window goes first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/engine/page_events.h"

class wxWindow;

namespace kivo::shell::wx {

inline constexpr std::string_view block_dialogs_label = "Impedir que esta página abra más diálogos";

// The window a question stands over. While any question shows, its page takes no input; once the
// last has gone, the keyboard goes back to where it was (the page's own field, the find bar).
class QuestionHost {
 public:
  virtual wxWindow& question_parent() = 0;
  virtual void question_shown() = 0;
  virtual void question_closed() = 0;

 protected:
  ~QuestionHost() = default;
};

struct PageDialogChoice {
  bool accepted = false;   // Aceptar (Imprimir, Permitir, Salir); not on the other button, Escape
  bool dismissed = false;  // Escape or the close box: no button was chosen
  std::string text;        // prompt: what the user entered
  bool block = false;      // the user ticked block_dialogs_label
};
using ChoiceDone = std::function<void(PageDialogChoice)>;

// `offer_block` adds the check box that blocks the site's further dialogs; `site` names a site
// other than the window's own that opened the dialog ("127.0.0.1 dice").
void ask_page_dialog(QuestionHost& host, const engine::ScriptDialog& dialog, bool offer_block,
                     const std::optional<std::string>& site, ChoiceDone done);
// Asked before a page's print dialog that comes soon after the last one; accepted: print.
void ask_print_again(QuestionHost& host, ChoiceDone done);
// "Permitir" accepts, "Bloquear" (the default button) refuses; Escape dismisses. It appears away
// from the pointer and takes no input for a moment, so that a click the page provoked cannot
// answer it.
void ask_permission(QuestionHost& host, const std::string& question, ChoiceDone done);
// The question of a page with unsaved work before it goes (beforeunload), in our own words: a page
// cannot choose them. "Salir" accepts, "Quedarse" (the default button) refuses.
void ask_to_leave(QuestionHost& host, ChoiceDone done);

}  // namespace kivo::shell::wx
