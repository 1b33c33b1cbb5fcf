#include "shell/wx/notice_bar.h"

#include <wx/frame.h>
#include <wx/infobar.h>
#include <wx/sizer.h>

namespace kivo::shell::wx {

namespace {

constexpr const char* bar_name = "kivo-notice";
constexpr int action_id = wxID_HIGHEST + 1;

class NoticeBar final : public wxInfoBar {
 public:
  explicit NoticeBar(wxWindow* parent) : wxInfoBar(parent) {
    SetName(bar_name);
    Bind(wxEVT_BUTTON, &NoticeBar::on_action, this, action_id);
  }

  void show(const std::string& text, const std::string& action_label,
            std::function<void()> action) {
    for (const int id : {action_id, static_cast<int>(wxID_CLOSE)}) {
      if (HasButtonId(id)) RemoveButton(id);
    }
    action_ = std::move(action);
    if (action_ && !action_label.empty()) AddButton(action_id, wxString::FromUTF8(action_label));
    // Our own close button: the bar's built-in one would be labelled in English.
    AddButton(wxID_CLOSE, wxString::FromUTF8("Cerrar"));
    text_ = text;
    ShowMessage(wxString::FromUTF8(text), wxICON_INFORMATION);
  }

  std::string text() const { return IsShown() ? text_ : std::string(); }

 private:
  void on_action(wxCommandEvent&) {
    // A copy: the action may show another notice, which replaces this one.
    auto action = action_;
    Dismiss();
    if (action) action();
  }

  std::function<void()> action_;
  std::string text_;
};

NoticeBar* bar_of(wxFrame& frame) { return dynamic_cast<NoticeBar*>(frame.FindWindow(bar_name)); }

}  // namespace

void show_notice(wxFrame& frame, const std::string& text, const std::string& action_label,
                 std::function<void()> action) {
  NoticeBar* bar = bar_of(frame);
  if (bar == nullptr) {
    bar = new NoticeBar(&frame);
    if (wxSizer* sizer = frame.GetSizer()) sizer->Insert(0, bar, wxSizerFlags().Expand());
  }
  bar->show(text, action_label, std::move(action));
}

std::string notice_text(wxFrame& frame) {
  const NoticeBar* bar = bar_of(frame);
  return bar != nullptr ? bar->text() : std::string();
}

}  // namespace kivo::shell::wx
