/*
 * Asks the user whether to trust a certificate, in a dialog that disables only the page it
 * concerns and runs no loop of its own. The constructor returns at once; the buttons and the close
 * box all lead to finish, which reports the answer once. If the dialog is destroyed unanswered,
 * the callback is not called.
 */
#include "shell/wx/certificate_question.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace kivo::shell::wx {

namespace {

// In device-independent pixels: where wx counts physical pixels, a scale of 200% makes it 920.
constexpr int message_width = 460;

wxString text(std::string_view utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

}  // namespace

CertificateQuestionDialog::CertificateQuestionDialog(wxWindow* parent, wxWindow* page,
                                                     const rules::CertificateQuestion& question,
                                                     std::function<void(bool trust)> answer)
    : wxDialog(parent, wxID_ANY, text(question.title)), page_(page), answer_(std::move(answer)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* message = new wxStaticText(this, wxID_ANY, text(question.message));
  // Must come before SetSizerAndFit, which sizes the dialog to the wrapped text.
  message->Wrap(FromDIP(message_width));
  column->Add(message, wxSizerFlags().Border(wxALL, FromDIP(16)));

  auto* buttons = new wxStdDialogButtonSizer;
  auto* trust = new wxButton(this, wxID_OK, text(rules::trust_label));
  auto* decline = new wxButton(this, wxID_CANCEL, text(rules::decline_label));
  buttons->AddButton(trust);
  buttons->AddButton(decline);
  buttons->Realize();
  column->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(12)));
  // Declining is what a stray Return does.
  decline->SetDefault();
  SetSizerAndFit(column);
  CentreOnParent();

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { finish(true); }, wxID_OK);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { finish(false); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { finish(false); });

  if (page_) page_->Disable();
  Show();
  decline->SetFocus();
}

CertificateQuestionDialog::~CertificateQuestionDialog() {
  // Gone with its window, or from the outside: the page is given back, and nobody is told.
  if (page_ && answer_) page_->Enable();
}

void CertificateQuestionDialog::finish(bool trust) {
  if (!answer_) return;
  // Emptying the member first makes any further call return above, and tells the destructor that
  // the page was already given back.
  auto answer = std::move(answer_);
  answer_ = nullptr;
  Hide();
  if (page_) page_->Enable();
  Destroy();
  // Comes last and from the local copy: the callback may open another question or close the
  // window, and no member is touched afterwards.
  answer(trust);
}

}  // namespace kivo::shell::wx
