#include "shell/wx/page_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace kivo::shell::wx {

namespace {

// Longer messages are cut: a page must not make a dialog taller than the screen.
constexpr std::size_t longest_message = 1000;
constexpr int message_width = 420;

wxString text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

struct DialogParts {
  wxString message;
  wxString accept_label = "Aceptar";
  wxString refuse_label;  // "" for no second button
  bool refuse_is_default = false;
  bool entry = false;
  wxString entry_text;
  bool offer_block = false;
};

class PageDialog final : public wxDialog {
 public:
  PageDialog(wxWindow* owner, const DialogParts& parts, ChoiceDone done)
      : wxDialog(owner, wxID_ANY, title_of(owner)), owner_(owner), done_(std::move(done)) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int margin = FromDIP(16);

    wxString message = parts.message;
    if (message.length() > longest_message) message = message.Left(longest_message) + text("…");
    auto* label = new wxStaticText(this, wxID_ANY, message);
    label->Wrap(FromDIP(message_width));
    column->Add(label, wxSizerFlags().Border(wxALL, margin));

    if (parts.entry) {
      entry_ = new wxTextCtrl(this, wxID_ANY, parts.entry_text);
      column->Add(entry_, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));
    }
    if (parts.offer_block) {
      block_ = new wxCheckBox(this, wxID_ANY, "&" + text(block_dialogs_label));
      column->Add(block_, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM, margin));
    }

    auto* buttons = new wxStdDialogButtonSizer;
    auto* accept = new wxButton(this, wxID_OK, parts.accept_label);
    buttons->AddButton(accept);
    wxButton* refuse = nullptr;
    if (!parts.refuse_label.empty()) {
      refuse = new wxButton(this, wxID_CANCEL, parts.refuse_label);
      buttons->AddButton(refuse);
    }
    buttons->Realize();
    column->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));
    wxButton* preferred = parts.refuse_is_default && refuse != nullptr ? refuse : accept;
    preferred->SetDefault();
    SetSizerAndFit(column);
    CentreOnParent();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { finish({.accepted = true}); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { finish({}); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { finish({.dismissed = true}); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
      if (event.GetKeyCode() == WXK_ESCAPE) {
        finish({.dismissed = true});
      } else {
        event.Skip();
      }
    });

    // Modal over its own window only.
    owner_->Disable();
    Show();
    if (entry_ != nullptr) {
      entry_->SetFocus();
      entry_->SelectAll();
    } else {
      preferred->SetFocus();
    }
  }

 private:
  static wxString title_of(wxWindow* owner) {
    auto* top = wxDynamicCast(wxGetTopLevelParent(owner), wxTopLevelWindow);
    return top != nullptr ? top->GetTitle() : wxString();
  }

  // The window is given back once no other of its page dialogs is showing.
  bool other_dialog_showing() const {
    for (const wxWindow* child : owner_->GetChildren()) {
      if (child != this && dynamic_cast<const PageDialog*>(child) != nullptr && child->IsShown()) {
        return true;
      }
    }
    return false;
  }

  void finish(PageDialogChoice choice) {
    if (!done_) return;
    if (choice.accepted && entry_ != nullptr) choice.text = entry_->GetValue().utf8_string();
    choice.block = block_ != nullptr && block_->IsChecked();
    auto done = std::move(done_);
    done_ = nullptr;
    Hide();
    if (!other_dialog_showing()) {
      owner_->Enable();
      owner_->Raise();
    }
    Destroy();
    done(std::move(choice));
  }

  wxWindow* owner_;
  ChoiceDone done_;
  wxTextCtrl* entry_ = nullptr;
  wxCheckBox* block_ = nullptr;
};

wxWindow* owner_of(wxWindow* window) { return wxGetTopLevelParent(window); }

}  // namespace

void ask_page_dialog(wxWindow* parent, const engine::ScriptDialog& dialog, bool offer_block,
                     ChoiceDone done) {
  using Kind = engine::ScriptDialog::Kind;
  new PageDialog(owner_of(parent),
                 {.message = text(dialog.message),
                  .refuse_label = dialog.kind == Kind::alert ? "" : "Cancelar",
                  .entry = dialog.kind == Kind::prompt,
                  .entry_text = text(dialog.default_text),
                  .offer_block = offer_block},
                 std::move(done));
}

void ask_print_again(wxWindow* parent, ChoiceDone done) {
  new PageDialog(owner_of(parent),
                 {.message = text("Esta página quiere imprimir otra vez."),
                  .accept_label = "Imprimir",
                  .refuse_label = "Cancelar",
                  .offer_block = true},
                 std::move(done));
}

void ask_permission(wxWindow* parent, const std::string& question, ChoiceDone done) {
  new PageDialog(owner_of(parent),
                 {.message = text(question),
                  .accept_label = "&" + text(store::allow_label),
                  .refuse_label = "&" + text(store::block_label),
                  .refuse_is_default = true},
                 std::move(done));
}

}  // namespace kivo::shell::wx
