/*
 * Shows each question as a PageDialog, which the ask functions describe with a DialogParts. The
 * constructor builds, places and shows the dialog and then returns, so the answer comes later,
 * from the ordinary event loop. Buttons, Escape and the close box all end in finish(), which takes
 * the first answer only: it hides the dialog, tells the host, schedules the deletion and calls
 * `done` last.
 */
#include "shell/wx/page_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "shell/rules/question_placement.h"
#include "shell/rules/site_names.h"
#include "shell/store/site_permissions.h"

namespace kivo::shell::wx {

namespace {

// Longer messages are cut: a page must not make a dialog taller than the screen.
constexpr std::size_t longest_message = 1000;
// In device-independent pixels, as is each margin: FromDIP converts them for the dialog's display.
constexpr int message_width = 420;
// How long a question that grants something takes no input after it shows, as browsers do.
constexpr int input_delay_ms = 1000;

// The length is passed along because a string_view need not end in a zero byte.
wxString text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// The defaults describe an alert: one "Aceptar" button and nothing else. The ask functions use
// designated initializers, so the order of the fields here must match theirs.
struct DialogParts {
  wxString heading;  // bold, over the message; "" for none
  wxString message;
  wxString detail;  // under the message; "" for none
  wxString accept_label = "Aceptar";
  wxString refuse_label;  // "" for no second button
  // Has no effect without a second button.
  bool refuse_is_default = false;
  bool entry = false;
  wxString entry_text;
  bool offer_block = false;
  // Grants something: away from the pointer, and deaf for a moment.
  bool guard_input = false;
};

rules::Rect rect_of(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

// Made with new and kept by nobody: it destroys itself once answered, or goes with its parent
// window, and then `done` is not called.
class PageDialog final : public wxDialog {
 public:
  PageDialog(QuestionHost& host, const DialogParts& parts, ChoiceDone done)
      : wxDialog(&host.question_parent(), wxID_ANY, title_of(host.question_parent())),
        host_(host),
        done_(std::move(done)) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int margin = FromDIP(16);

    if (!parts.heading.empty()) {
      auto* heading = new wxStaticText(this, wxID_ANY, parts.heading);
      heading->SetFont(heading->GetFont().Bold());
      column->Add(heading, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, margin));
    }
    wxString message = parts.message;
    // A message of 1200 characters becomes its first 1000 and the ellipsis.
    if (message.length() > longest_message) message = message.Left(longest_message) + text("…");
    auto* label = new wxStaticText(this, wxID_ANY, message);
    label->Wrap(FromDIP(message_width));
    column->Add(label, wxSizerFlags().Border(wxALL, margin));
    if (!parts.detail.empty()) {
      auto* detail = new wxStaticText(this, wxID_ANY, parts.detail);
      detail->Wrap(FromDIP(message_width));
      column->Add(detail, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));
    }

    if (parts.entry) {
      entry_ = new wxTextCtrl(this, wxID_ANY, parts.entry_text);
      column->Add(entry_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));
    }
    if (parts.offer_block) {
      block_ = new wxCheckBox(this, wxID_ANY, "&" + text(block_dialogs_label));
      column->Add(block_, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));
    }

    auto* buttons = new wxStdDialogButtonSizer;
    // The standard ids let the button sizer recognise the buttons and put them in the platform's
    // order, which Realize() does once both are added.
    accept_ = new wxButton(this, wxID_OK, parts.accept_label);
    buttons->AddButton(accept_);
    if (!parts.refuse_label.empty()) {
      refuse_ = new wxButton(this, wxID_CANCEL, parts.refuse_label);
      buttons->AddButton(refuse_);
    }
    buttons->Realize();
    column->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));
    preferred_ = parts.refuse_is_default && refuse_ != nullptr ? refuse_ : accept_;
    preferred_->SetDefault();
    // The size must be final before the dialog is placed: both ways of placing it below depend on
    // it.
    SetSizerAndFit(column);

    // These handlers do not skip the event, so wxDialog's own handling, which knows nothing of
    // `done`, does not run. The second button leaves both `accepted` and `dismissed` false, which
    // tells it apart from Escape and the close box.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { finish({.accepted = true}); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { finish({}); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { finish({.dismissed = true}); });
    // The hook sees a key before the focused control does, so Escape also works from the text
    // field.
    Bind(wxEVT_CHAR_HOOK, &PageDialog::on_key, this);

    if (parts.guard_input) {
      place_away_from_pointer();
      // Only the buttons go deaf: Escape and the close box still dismiss the question, with
      // `accepted` false.
      set_answers_enabled(false);
      deaf_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        set_answers_enabled(true);
        // Focus waits until now because a disabled button cannot take it.
        preferred_->SetFocus();
      });
      deaf_.StartOnce(input_delay_ms);
    } else {
      CentreOnParent();
    }
    // Told before the dialog appears, as finish() tells the host after hiding it, so that the host
    // counts the question for all the time it is visible.
    host_.question_shown();
    Show();
    Raise();
    if (entry_ != nullptr) {
      entry_->SetFocus();
      entry_->SelectAll();
    } else if (!parts.guard_input) {
      preferred_->SetFocus();
    }
  }

 private:
  // Static because it runs for the base class's constructor, before the members exist. The owner
  // may be a child window, hence the climb to its top-level one.
  static wxString title_of(wxWindow& owner) {
    auto* top = wxDynamicCast(wxGetTopLevelParent(&owner), wxTopLevelWindow);
    return top != nullptr ? top->GetTitle() : wxString();
  }

  void place_away_from_pointer() {
    wxWindow& owner = host_.question_parent();
    const int display = wxDisplay::GetFromWindow(&owner);
    // An owner that lies on no display falls back to the first, since wxNOT_FOUND is no valid
    // display number. The client area leaves out taskbars and panels.
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    const wxPoint pointer = wxGetMousePosition();
    const wxSize size = GetSize();
    const rules::Rect placed =
        rules::question_frame({size.x, size.y}, rect_of(owner.GetScreenRect()), rect_of(screen),
                              rules::Point{pointer.x, pointer.y});
    Move(placed.x, placed.y);
  }

  void set_answers_enabled(bool enabled) {
    accept_->Enable(enabled);
    if (refuse_ != nullptr) refuse_->Enable(enabled);
  }

  void on_key(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
      // The modifiers must be Ctrl alone, so Ctrl+Shift+Q does not quit. Other keys are skipped on
      // to the controls; without that, typing, Tab and Enter would stop working.
      finish({.dismissed = true});
    } else if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'Q') {
      // The menu's quit, as in the window itself; posted, for this dialog may go with it.
      wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
      host_.question_parent().GetEventHandler()->AddPendingEvent(quit);
    } else {
      event.Skip();
    }
  }

  void finish(PageDialogChoice choice) {
    // An empty `done_` means already answered. Destroy() may leave the dialog alive until idle
    // time, and a second event in that time must change nothing.
    if (!done_) return;
    deaf_.Stop();
    // Read while the controls still exist. The text is taken only on acceptance, but the tick
    // counts however the question ended, Escape included.
    if (choice.accepted && entry_ != nullptr) choice.text = entry_->GetValue().utf8_string();
    choice.block = block_ != nullptr && block_->IsChecked();
    // Taken out before the host is called, so that a call back into finish() stops at the check
    // above. `done` runs last, from a local variable, as it may open another question or close the
    // window.
    auto done = std::move(done_);
    done_ = nullptr;
    Hide();
    host_.question_closed();
    Destroy();
    done(std::move(choice));
  }

  // Not owned; it must live as long as the dialog, which still calls it when answered.
  QuestionHost& host_;
  ChoiceDone done_;
  wxButton* accept_ = nullptr;
  // Stays null when the question has no second button, as do the entry and the check box when not
  // asked for; the window deletes them all as its children.
  wxButton* refuse_ = nullptr;
  wxButton* preferred_ = nullptr;
  wxTextCtrl* entry_ = nullptr;
  wxCheckBox* block_ = nullptr;
  wxTimer deaf_;
};

}  // namespace

void ask_page_dialog(QuestionHost& host, const engine::ScriptDialog& dialog, bool offer_block,
                     const std::optional<std::string>& site, ChoiceDone done) {
  using Kind = engine::ScriptDialog::Kind;
  // An alert has one button, a confirm two, and a prompt adds the text field. The default text is
  // passed for each kind but used only with that field.
  new PageDialog(host,
                 {.heading = site ? text(rules::site_says(*site)) : wxString(),
                  .message = text(dialog.message),
                  .refuse_label = dialog.kind == Kind::alert ? "" : "Cancelar",
                  .entry = dialog.kind == Kind::prompt,
                  .entry_text = text(dialog.default_text),
                  .offer_block = offer_block},
                 std::move(done));
}

void ask_print_again(QuestionHost& host, ChoiceDone done) {
  new PageDialog(host,
                 {.message = text("Esta página quiere imprimir otra vez."),
                  .accept_label = "Imprimir",
                  .refuse_label = "Cancelar",
                  .offer_block = true},
                 std::move(done));
}

// During the first second a click on a button or Enter does nothing; after that the focus is on
// the refusing button, so a stray Enter refuses.
void ask_permission(QuestionHost& host, const std::string& question, ChoiceDone done) {
  new PageDialog(host,
                 {.message = text(question),
                  .accept_label = "&" + text(store::allow_label),
                  .refuse_label = "&" + text(store::block_label),
                  .refuse_is_default = true,
                  .guard_input = true},
                 std::move(done));
}

// Accepting loses work but grants nothing, so the dialog is centred and answers at once; Enter
// means staying.
void ask_to_leave(QuestionHost& host, ChoiceDone done) {
  new PageDialog(host,
                 {.message = text("¿Salir de esta página?"),
                  .detail = text("Es posible que los cambios que has hecho no se guarden."),
                  .accept_label = "&Salir",
                  .refuse_label = "&Quedarse",
                  .refuse_is_default = true},
                 std::move(done));
}

}  // namespace kivo::shell::wx
