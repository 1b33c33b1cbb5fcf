// The question whether to trust a server's certificate. Modal for the page only: the page is
// disabled while it shows, the window's menu and close button keep working, and nothing waits in
// a nested event loop, so that it can be asked from inside an engine signal.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "shell/rules/certificate_question.h"

namespace kivo::shell::wx {

class CertificateQuestionDialog final : public wxDialog {
 public:
  // `page`: the part of `parent` that is disabled while the question shows. `answer` hears the
  // user's choice once, after the dialog has gone; never when the dialog goes with its window.
  CertificateQuestionDialog(wxWindow* parent, wxWindow* page,
                            const rules::CertificateQuestion& question,
                            std::function<void(bool trust)> answer);
  ~CertificateQuestionDialog() override;
  CertificateQuestionDialog(const CertificateQuestionDialog&) = delete;
  CertificateQuestionDialog& operator=(const CertificateQuestionDialog&) = delete;

 private:
  void finish(bool trust);

  wxWeakRef<wxWindow> page_;  // it may go first when the window goes
  std::function<void(bool)> answer_;
};

}  // namespace kivo::shell::wx
