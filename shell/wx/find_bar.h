// The small find bar of a window that shows a remote page: a field, previous and next, the count
// of matches ("3 de 12", "Sin resultados") and a close button. Enter finds the next match,
// Shift+Enter the previous one, Escape closes the bar.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <wx/panel.h>

#include "shell/engine/engine.h"
#include "shell/rules/find_count.h"

class wxStaticText;
class wxTextCtrl;

namespace kivo::shell::wx {

class FindBar final : public wxPanel {
 public:
  using Search = std::function<void(const std::string& text, engine::FindStep step)>;
  // `search` drives the engine; `closed` runs when the user closes the bar.
  FindBar(wxWindow* parent, Search search, std::function<void()> closed);

  // Shows the bar with the keyboard in its field, its text selected.
  void open();
  // The engine's answer to the last first search.
  void found(std::optional<int> matches);

  std::string text() const;
  std::string status() const;
  bool field_has_focus() const;

 private:
  void on_text(wxCommandEvent& event);
  void on_key(wxKeyEvent& event);
  void step(engine::FindStep direction);
  void close();
  void show_count();

  Search search_;
  std::function<void()> closed_;
  wxTextCtrl* field_ = nullptr;
  wxStaticText* status_ = nullptr;
  rules::FindCount count_;
  // A search has started and its count has not come yet.
  bool counting_ = false;
};

}  // namespace kivo::shell::wx
