/*
 * Asks the user for a user name and password, or for a client certificate, in dialogs that return
 * to the caller as soon as they show. A shared base stacks the rows in one column and keeps the
 * window disabled from finish_layout() to close(); each derived constructor adds its rows from top
 * to bottom and calls finish_layout() last. Buttons, Escape and the close box lead to accept() or
 * cancel(), and from there to answer(), which takes the callback out, closes the dialog and only
 * then calls the callback. A callback still held in the destructor gets an empty answer.
 */
#include "shell/wx/credential_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace kivo::shell::wx {

namespace {

constexpr int text_width = 420;

// The length goes along because a string_view need not end in a null. Bytes that are not valid
// UTF-8 give an empty string.
wxString text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

wxString in_quotes(std::string_view utf8) { return text("«") + text(utf8) + text("»"); }

// What both dialogs share: modal over their own window only, answered once.
class QuestionDialog : public wxDialog {
 public:
  explicit QuestionDialog(wxWindow* owner)
      : wxDialog(owner, wxID_ANY, title_of(owner)), owner_(owner) {
    // Belongs to nobody until finish_layout() hands it to the dialog with SetSizerAndFit.
    column_ = new wxBoxSizer(wxVERTICAL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { cancel(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
      if (event.GetKeyCode() == WXK_ESCAPE) {
        cancel();
      } else {
        // The hook sees keys before the focused control does; without Skip nothing could be typed
        // in the fields.
        event.Skip();
      }
    });
  }

 protected:
  wxStaticText* add_text(const wxString& words, int bottom = 12) {
    auto* label = new wxStaticText(this, wxID_ANY, wxString());
    // SetLabelText shows an ampersand as it is, while a label given to the constructor would take
    // it for a mnemonic: a realm "R&D" keeps its "&".
    label->SetLabelText(words);
    label->Wrap(FromDIP(text_width));
    column_->Add(label, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(16)));
    column_->AddSpacer(FromDIP(bottom));
    return label;
  }

  wxTextCtrl* add_field(const wxString& label, const wxString& value, long style = 0) {
    column_->Add(new wxStaticText(this, wxID_ANY, label),
                 wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(16)));
    auto* field = new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition,
                                 wxSize(FromDIP(text_width), -1), style);
    column_->Add(field, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(16)));
    return field;
  }

  wxCheckBox* add_remember(const wxString& label, bool ticked,
                           const std::optional<std::string>& cannot) {
    auto* box = new wxCheckBox(this, wxID_ANY, label);
    // With a reason in `cannot` the box is unticked and disabled even when `ticked` is true, so
    // IsChecked() later gives false and the reason stands below it.
    box->SetValue(ticked && !cannot);
    box->Enable(!cannot);
    column_->Add(box, wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(16)));
    column_->AddSpacer(FromDIP(8));
    if (cannot) add_text(text(*cannot), 4);
    return box;
  }

  // The accept button is the default one; Cancelar, Escape and the close box cancel.
  void finish_layout(const wxString& accept_label, wxWindow* first_focus) {
    auto* buttons = new wxStdDialogButtonSizer;
    auto* accept_button = new wxButton(this, wxID_OK, accept_label);
    buttons->AddButton(accept_button);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancelar"));
    buttons->Realize();
    column_->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));
    accept_button->SetDefault();
    // Without Skip, wxDialog's own handling of the two buttons stays out, so accept() may refuse
    // and leave the dialog open.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { cancel(); }, wxID_CANCEL);
    column_->Prepend(0, FromDIP(16));
    SetSizerAndFit(column_);
    CentreOnParent();
    // Show, unlike ShowModal, returns at once, so disabling the owner is what makes the dialog
    // modal. close() undoes it.
    owner_->Disable();
    Show();
    first_focus->SetFocus();
  }

  virtual void accept() = 0;
  virtual void cancel() = 0;

  // Gives the window back, unless another of its dialogs still shows, and goes.
  void close() {
    Hide();
    bool other_showing = false;
    // With a sign-in and a certificate dialog over one window, the first to close leaves it
    // disabled and the second enables it. Any other top-level child that shows counts too.
    for (const wxWindow* child : owner_->GetChildren()) {
      if (child != this && child->IsTopLevel() && child->IsShown()) other_showing = true;
    }
    if (!other_showing) {
      owner_->Enable();
      owner_->Raise();
    }
    // Deletes the dialog later, from the event loop, as the handler of one of its own buttons may
    // still be running.
    Destroy();
  }

  wxBoxSizer* column_;

 private:
  static wxString title_of(wxWindow* owner) {
    auto* top = wxDynamicCast(wxGetTopLevelParent(owner), wxTopLevelWindow);
    return top != nullptr ? top->GetTitle() : wxString();
  }

  wxWindow* owner_;
};

class SignInDialog final : public QuestionDialog {
 public:
  SignInDialog(wxWindow* owner, const SignInQuestion& question,
               std::function<void(std::optional<SignInAnswer>)> done)
      : QuestionDialog(owner), done_(std::move(done)) {
    if (question.failed)
      add_text("El usuario o la contraseña no son correctos. Inténtalo de nuevo.");
    add_text(
        (question.proxy ? text("El proxy ") + in_quotes(question.site) : in_quotes(question.site)) +
        " pide un usuario y una contraseña.");
    // The realm is the server's own wording, so it is quoted and introduced as the site's; an
    // empty one gets no row.
    if (!question.realm.empty()) add_text(text("El sitio dice: ") + in_quotes(question.realm));
    user_ = add_field("&Usuario", text(question.user));
    password_ = add_field(text("&Contraseña"), wxString(), wxTE_PASSWORD);
    remember_ = add_remember("&Recordar", question.remember, question.cannot_remember);
    // With a user name filled in only the password is missing, so focus starts there; the password
    // is not filled in even after a failed attempt.
    finish_layout(text("&Iniciar sesión"), question.user.empty() ? user_ : password_);
  }
  // Gone with its window, unanswered: as cancelled.
  ~SignInDialog() override {
    if (auto done = std::exchange(done_, nullptr)) done(std::nullopt);
  }

 private:
  void accept() override {
    answer(SignInAnswer{.credentials = {.user = user_->GetValue().utf8_string(),
                                        .password = password_->GetValue().utf8_string()},
                        .remember = remember_->IsChecked()});
  }
  void cancel() override { answer(std::nullopt); }

  void answer(std::optional<SignInAnswer> answer) {
    // The dialog lives on for a moment after close(), so a second click or Escape can still
    // arrive; it finds no callback and is ignored.
    if (!done_) return;
    auto done = std::exchange(done_, nullptr);
    // Closing comes first so that the callback finds the window given back and may open the next
    // question over it.
    close();
    done(std::move(answer));
  }

  std::function<void(std::optional<SignInAnswer>)> done_;
  wxTextCtrl* user_;
  wxTextCtrl* password_;
  wxCheckBox* remember_;
};

class CertificateDialog final : public QuestionDialog {
 public:
  CertificateDialog(
      wxWindow* owner, const CertificateQuestion& question,
      std::function<std::optional<std::string>(const engine::ClientCertificate&)> check,
      std::function<void(std::optional<CertificateAnswer>)> done)
      : QuestionDialog(owner), check_(std::move(check)), done_(std::move(done)) {
    if (question.problem) add_text(text(*question.problem));
    add_text(in_quotes(question.site) +
             " pide un certificado de cliente para saber que este equipo puede entrar. Elige el "
             "que te dio tu organización.");
    certificate_ = add_file_field(text("&Archivo del certificado (PKCS#12 o PEM)"),
                                  question.chosen.certificate, text("Elige el certificado"));
    password_ = add_field(text("C&ontraseña del archivo PKCS#12"), wxString(), wxTE_PASSWORD);
    key_ = add_file_field(text("C&lave privada, si está en otro archivo PEM"), question.chosen.key,
                          text("Elige la clave privada"));
    // No reason is passed here, so the box stays usable: what cannot be remembered is the PKCS#12
    // password, and the row below says so.
    remember_ = add_remember(text("&Recordar este certificado para ") + in_quotes(question.site),
                             question.remember, std::nullopt);
    if (question.cannot_remember) add_text(text(*question.cannot_remember), 4);
    // Empty until accept() has something to report; made now to keep its place above the buttons.
    problem_ = add_text(wxString(), 4);
    problem_->SetForegroundColour(wxColour(0xb0, 0x1e, 0x1e));
    finish_layout("&Usar certificado",
                  question.chosen.certificate.empty() ? certificate_ : password_);
  }
  // Gone with its window, unanswered: as cancelled.
  ~CertificateDialog() override {
    if (auto done = std::exchange(done_, nullptr)) done(std::nullopt);
  }

 private:
  // A path field with a button that opens the desktop's file chooser.
  wxTextCtrl* add_file_field(const wxString& label, const std::filesystem::path& value,
                             const wxString& chooser_title) {
    column_->Add(new wxStaticText(this, wxID_ANY, label),
                 wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(16)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* field = new wxTextCtrl(this, wxID_ANY, text(value.string()), wxDefaultPosition,
                                 wxSize(FromDIP(text_width - 110), -1));
    auto* browse = new wxButton(this, wxID_ANY, text("Examinar…"));
    row->Add(field, wxSizerFlags(1).Expand());
    row->Add(browse, wxSizerFlags().Border(wxLEFT, FromDIP(8)));
    column_->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(16)));
    browse->Bind(wxEVT_BUTTON, [this, field, chooser_title](wxCommandEvent&) {
      wxFileDialog chooser(this, chooser_title, wxString(), wxString(),
                           text("Certificados y claves (*.p12, *.pfx, *.pem, *.crt, *.key)|"
                                "*.p12;*.pfx;*.pem;*.crt;*.cer;*.key|Todos los archivos|*"),
                           wxFD_OPEN | wxFD_FILE_MUST_EXIST);
      if (chooser.ShowModal() == wxID_OK) field->SetValue(chooser.GetPath());
    });
    return field;
  }

  engine::ClientCertificate chosen() const {
    // Paths lose the blanks around them, such as those pasted along; the password keeps its own,
    // as they may belong to it.
    const auto path = [](const wxTextCtrl* field) {
      return std::filesystem::path(field->GetValue().Strip(wxString::both).utf8_string());
    };
    return {.certificate = path(certificate_),
            .key = path(key_),
            .password = password_->GetValue().utf8_string()};
  }

  void accept() override {
    auto certificate = chosen();
    std::optional<std::string> problem;
    // The cheap tests come first, so check_ gets only absolute paths. "certs/a.p12" is refused, as
    // it would depend on the process's working directory; an empty key passes, since one file may
    // hold both.
    if (certificate.certificate.empty()) {
      problem = "Elige el archivo del certificado.";
    } else if (!certificate.certificate.is_absolute() ||
               (!certificate.key.empty() && !certificate.key.is_absolute())) {
      problem = "Escribe la ruta completa del archivo, desde «/».";
    } else {
      problem = check_(certificate);
    }
    if (problem) {
      problem_->SetLabelText(text(*problem));
      problem_->Wrap(FromDIP(text_width));
      Fit();
      // Back to what is to be mended: a PKCS#12 file's password, or the files.
      auto* field =
          certificate.certificate.empty() || !certificate.key.empty() ? certificate_ : password_;
      field->SetFocus();
      field->SelectAll();
      return;
    }
    answer(CertificateAnswer{.certificate = std::move(certificate),
                             .remember = remember_->IsChecked()});
  }
  void cancel() override { answer(std::nullopt); }

  void answer(std::optional<CertificateAnswer> answer) {
    if (!done_) return;
    // As in SignInDialog: taken out first, so neither a repeated event nor the destructor answers
    // again.
    auto done = std::exchange(done_, nullptr);
    close();
    done(std::move(answer));
  }

  std::function<std::optional<std::string>(const engine::ClientCertificate&)> check_;
  std::function<void(std::optional<CertificateAnswer>)> done_;
  wxTextCtrl* certificate_;
  wxTextCtrl* password_;
  wxTextCtrl* key_;
  wxCheckBox* remember_;
  wxStaticText* problem_;
};

// Whichever control asks, the whole window around it is disabled, not just that control.
wxWindow* owner_of(wxWindow* window) { return wxGetTopLevelParent(window); }

}  // namespace

void ask_sign_in(wxWindow* parent, const SignInQuestion& question,
                 std::function<void(std::optional<SignInAnswer>)> done) {
  // Nobody keeps the pointer: the dialog deletes itself through close(), or goes with its parent.
  new SignInDialog(owner_of(parent), question, std::move(done));
}

void ask_certificate(
    wxWindow* parent, const CertificateQuestion& question,
    std::function<std::optional<std::string>(const engine::ClientCertificate&)> check,
    std::function<void(std::optional<CertificateAnswer>)> done) {
  new CertificateDialog(owner_of(parent), question, std::move(check), std::move(done));
}

}  // namespace kivo::shell::wx
