// The native dialogs that stand for a page's own (alert, confirm, prompt), the question before
// printing again, and the question whether a site may have a permission. Titled with the window's
// title, in Spanish, modal over their window only: it is disabled while they show, and nothing
// waits in a nested event loop. Each returns at once and calls `done` once the user has
// answered; never when the window goes first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/engine/page_events.h"

class wxWindow;

namespace kivo::shell::wx {

inline constexpr std::string_view block_dialogs_label = "Impedir que esta página abra más diálogos";

struct PageDialogChoice {
  bool accepted = false;   // Aceptar (Imprimir, Permitir); not on Cancelar, Escape or closing
  bool dismissed = false;  // Escape or the close box: no button was chosen
  std::string text;        // prompt: what the user entered
  bool block = false;      // the user ticked block_dialogs_label
};
using ChoiceDone = std::function<void(PageDialogChoice)>;

// `offer_block` adds the check box that blocks the page's further dialogs.
void ask_page_dialog(wxWindow* parent, const engine::ScriptDialog& dialog, bool offer_block,
                     ChoiceDone done);
// Asked before a page's print dialog that comes soon after the last one; accepted: print.
void ask_print_again(wxWindow* parent, ChoiceDone done);
// "Permitir" accepts, "Bloquear" (the default button) refuses; Escape dismisses.
void ask_permission(wxWindow* parent, const std::string& question, ChoiceDone done);

}  // namespace kivo::shell::wx
