#include "shell/wx/notice_bar.h"

#include <wx/frame.h>
#include <wx/infobar.h>
#include <wx/sizer.h>

#include <array>
#include <vector>

#include "shell/wx/frame.h"

namespace kivo::shell::wx {

namespace {

constexpr std::array<const char*, 5> bar_names = {
    "kivo-notice-held-downloads", "kivo-notice-held-windows", "kivo-notice-held-other-apps",
    "kivo-notice-downloads", "kivo-notice"};
constexpr std::array<NoticeKind, 5> kinds = {NoticeKind::held_downloads, NoticeKind::held_windows,
                                             NoticeKind::held_other_apps, NoticeKind::downloads,
                                             NoticeKind::message};
constexpr int action_id = wxID_HIGHEST + 1;

const char* name_of(NoticeKind kind) { return bar_names.at(static_cast<std::size_t>(kind)); }

class NoticeBar final : public wxInfoBar {
 public:
  NoticeBar(wxWindow* parent, NoticeKind kind) : wxInfoBar(parent) {
    SetName(name_of(kind));
    Bind(wxEVT_BUTTON, &NoticeBar::on_action, this, action_id);
    Bind(wxEVT_BUTTON, &NoticeBar::on_close, this, wxID_CLOSE);
  }

  void show(const std::string& text, const std::string& action_label,
            std::function<void()> action) {
    const std::string label = action && !action_label.empty() ? action_label : std::string();
    action_ = std::move(action);
    // The buttons are made again only when they change: a bar that tells how a download goes
    // is updated several times a second, and its button must stay where the pointer is.
    if (!IsShown() || label != action_label_ || !HasButtonId(wxID_CLOSE)) {
      for (const int id : {action_id, static_cast<int>(wxID_CLOSE)}) {
        if (HasButtonId(id)) RemoveButton(id);
      }
      if (!label.empty()) AddButton(action_id, wxString::FromUTF8(label));
      // Our own close button: the bar's built-in one would be labelled in English.
      AddButton(wxID_CLOSE, wxString::FromUTF8("Cerrar"));
      action_label_ = label;
    } else if (text == text_) {
      return;
    }
    text_ = text;
    ShowMessage(wxString::FromUTF8(text), wxICON_INFORMATION);
  }

  std::string text() const { return IsShown() ? text_ : std::string(); }

 private:
  void on_action(wxCommandEvent&) {
    // A copy: the action may show another notice, which replaces this one.
    auto action = action_;
    close();
    if (action) action();
  }

  void on_close(wxCommandEvent&) { close(); }

  // The keyboard goes back to the page: it would otherwise stay with a button no longer shown.
  void close() {
    Dismiss();
    if (auto* frame = dynamic_cast<ShellFrame*>(GetParent())) frame->focus_page();
  }

  std::function<void()> action_;
  std::string action_label_;
  std::string text_;
};

NoticeBar* bar_of(wxFrame& frame, NoticeKind kind) {
  return dynamic_cast<NoticeBar*>(frame.FindWindow(name_of(kind)));
}

std::vector<NoticeBar*> bars_of(wxFrame& frame) {
  std::vector<NoticeBar*> bars;
  for (const auto kind : kinds) {
    if (NoticeBar* bar = bar_of(frame, kind)) bars.push_back(bar);
  }
  return bars;
}

}  // namespace

void show_notice(wxFrame& frame, NoticeKind kind, const std::string& text,
                 const std::string& action_label, std::function<void()> action) {
  NoticeBar* bar = bar_of(frame, kind);
  if (bar == nullptr) {
    // Above the bars of the kinds after it, under those before it.
    std::size_t position = 0;
    for (const auto earlier : kinds) {
      if (earlier == kind) break;
      if (bar_of(frame, earlier) != nullptr) ++position;
    }
    bar = new NoticeBar(&frame, kind);
    if (wxSizer* sizer = frame.GetSizer()) sizer->Insert(position, bar, wxSizerFlags().Expand());
  }
  bar->show(text, action_label, std::move(action));
}

void show_notice(wxFrame& frame, const std::string& text, const std::string& action_label,
                 std::function<void()> action) {
  show_notice(frame, NoticeKind::message, text, action_label, std::move(action));
}

void hide_notice(wxFrame& frame, NoticeKind kind) {
  if (NoticeBar* bar = bar_of(frame, kind); bar != nullptr && bar->IsShown()) bar->Dismiss();
}

bool notice_shown(wxFrame& frame, NoticeKind kind) {
  const NoticeBar* bar = bar_of(frame, kind);
  return bar != nullptr && bar->IsShown();
}

std::string notice_text(wxFrame& frame) {
  std::string text;
  for (const NoticeBar* bar : bars_of(frame)) {
    const auto line = bar->text();
    if (line.empty()) continue;
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

std::vector<wxWindow*> shown_notice_bars(wxFrame& frame) {
  std::vector<wxWindow*> shown;
  for (NoticeBar* bar : bars_of(frame)) {
    if (bar->IsShown()) shown.push_back(bar);
  }
  return shown;
}

}  // namespace kivo::shell::wx
