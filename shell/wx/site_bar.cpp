/*
 * Builds a one-row panel with a bold host name on the left and a home button on the right, hidden
 * until show_host gives it a name.
 */
#include "shell/wx/site_bar.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace kivo::shell::wx {

SiteBar::SiteBar(wxWindow* parent, const std::string& back_label, std::function<void()> back)
    : wxPanel(parent) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
  host_ = new wxStaticText(this, wxID_ANY, {});
  host_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  host_->SetFont(host_->GetFont().Bold());
  auto* home = new wxButton(this, wxID_ANY, wxString::FromUTF8(back_label), wxDefaultPosition,
                            wxDefaultSize, wxBU_EXACTFIT);
  home->Bind(wxEVT_BUTTON, [back = std::move(back)](wxCommandEvent&) { back(); });

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(host_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(10));
  row->AddStretchSpacer();
  row->Add(home, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(2));
  SetSizer(row);
  // Hidden from the start, so host() is "" until the first show_host.
  Hide();
}

void SiteBar::show_host(const std::string& host) {
  host_->SetLabel(wxString::FromUTF8(host));
  Show();
  // The new name may differ in width from the last, so the row is laid out again.
  Layout();
}

std::string SiteBar::host() const { return IsShown() ? host_->GetLabel().utf8_string() : ""; }

}  // namespace kivo::shell::wx
