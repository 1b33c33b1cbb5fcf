/*
 * Runs a find-in-page bar whose searches and counts travel apart. Typing starts a fresh search
 * through search_, and the engine's count comes back later through found(); counting_ is true in
 * between. Enter, Shift+Enter and the arrow buttons go through step(), which asks the engine for
 * the next or previous match and moves the shown position by itself, without waiting for a new
 * count.
 */
#include "shell/wx/find_bar.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace kivo::shell::wx {

namespace {

wxButton* small_button(wxWindow* parent, const char* label, const char* tip) {
  auto* button = new wxButton(parent, wxID_ANY, wxString::FromUTF8(label), wxDefaultPosition,
                              wxDefaultSize, wxBU_EXACTFIT);
  button->SetToolTip(wxString::FromUTF8(tip));
  return button;
}

}  // namespace

FindBar::FindBar(wxWindow* parent, Search search, std::function<void()> closed)
    : wxPanel(parent), search_(std::move(search)), closed_(std::move(closed)) {
  field_ = new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxSize(260, -1));
  field_->SetHint(wxString::FromUTF8("Buscar en la página"));
  auto* previous = small_button(this, "▲", "Anterior (Mayús+Intro)");
  auto* next = small_button(this, "▼", "Siguiente (Intro)");
  status_ = new wxStaticText(this, wxID_ANY, {});
  auto* close_button = small_button(this, "✕", "Cerrar (Esc)");

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(field_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  row->Add(previous, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 4);
  row->Add(next, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 4);
  row->Add(status_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
  row->AddStretchSpacer();
  row->Add(close_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  SetSizer(row);

  field_->Bind(wxEVT_TEXT, &FindBar::on_text, this);
  // The hook sees keys before the focused child does, so Enter and Escape work from the field and
  // from the buttons alike.
  Bind(wxEVT_CHAR_HOOK, &FindBar::on_key, this);
  previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { step(engine::FindStep::previous); });
  next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { step(engine::FindStep::next); });
  close_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { close(); });
}

void FindBar::open() {
  // On a bar already shown this only refocuses the field and selects its text, so typing replaces
  // the old search.
  if (!IsShown()) {
    Show();
    GetParent()->Layout();
  }
  field_->SetFocus();
  field_->SelectAll();
}

void FindBar::found(std::optional<int> matches) {
  // An answer that arrives after the field was emptied is dropped, so the status stays blank.
  if (field_->IsEmpty()) return;
  if (!matches) {
    // Found, but the engine cannot count: the highlighted match says it.
    counting_ = false;
    status_->SetLabel({});
    return;
  }
  // A count that arrives with no current match lands on the first one: the late answer of an
  // earlier search (one that found nothing) may have been taken for this search's.
  if (counting_ || *matches == 0 || count_.current == 0) {
    count_ = rules::first_of(*matches);
  } else {
    // Same search, new total: the position stays, so an answer of 15 at 3 of 12 gives 3 of 15.
    count_.total = *matches;
  }
  counting_ = false;
  show_count();
}

std::string FindBar::text() const { return field_->GetValue().utf8_string(); }

std::string FindBar::status() const { return status_->GetLabel().utf8_string(); }

bool FindBar::field_has_focus() const { return FindFocus() == field_; }

void FindBar::on_text(wxCommandEvent&) {
  count_ = {};
  status_->SetLabel({});
  if (field_->IsEmpty()) {
    counting_ = false;
    search_({}, engine::FindStep::first);
    return;
  }
  // Set before the call, so that an answer given from inside search_ already counts as this
  // search's first.
  counting_ = true;
  search_(text(), engine::FindStep::first);
}

void FindBar::on_key(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      close();
      return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      step(event.ShiftDown() ? engine::FindStep::previous : engine::FindStep::next);
      return;
    default:
      // Without this the field would never receive ordinary typing.
      event.Skip();
  }
}

void FindBar::step(engine::FindStep direction) {
  if (field_->IsEmpty()) return;
  search_(text(), direction);
  // With the count still to come, or no matches, there is no position to move; only the engine is
  // asked.
  if (counting_ || count_.total == 0) return;
  count_ =
      direction == engine::FindStep::previous ? rules::previous_of(count_) : rules::next_of(count_);
  show_count();
}

void FindBar::close() {
  Hide();
  GetParent()->Layout();
  // Called last, when the bar is hidden and the parent has its space back.
  closed_();
}

void FindBar::show_count() {
  status_->SetLabel(wxString::FromUTF8(rules::find_count_text(count_)));
  // The label's width changes with its text, so the row is laid out again.
  Layout();
}

}  // namespace kivo::shell::wx
