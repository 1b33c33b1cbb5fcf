/*
 * Builds the whole dialog in its constructor and gives each way out of it the same end, Destroy(),
 * so the dialog frees itself once it is closed. Only the reload button also runs the callback.
 */
#include "shell/wx/unresponsive_prompt.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace kivo::shell::wx {

UnresponsivePrompt::UnresponsivePrompt(wxWindow* parent, std::function<void()> reload)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("La página no responde")),
      reload_(std::move(reload)) {
  auto* text = new wxStaticText(
      this, wxID_ANY,
      wxString::FromUTF8("La página no responde. Puedes esperar a que termine o volver a "
                         "cargarla; si la vuelves a cargar, se perderá lo que no hayas guardado "
                         "en ella."));
  text->Wrap(FromDIP(380));
  // With wxID_CANCEL, Escape acts as a click on this button and so reaches the handler bound to it
  // below.
  auto* wait = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("Esperar"));
  auto* again = new wxButton(this, wxID_OK, wxString::FromUTF8("Volver a cargar"));
  wait->SetDefault();

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(wait, 0, wxRIGHT, FromDIP(8));
  buttons->Add(again);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(text, 0, wxALL, FromDIP(16));
  column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(16));
  SetSizerAndFit(column);
  CentreOnParent();

  again->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The local copy keeps the callback alive for the call below, when the dialog and its reload_
    // may already be gone.
    const auto chosen = reload_;  // the dialog goes before the page is loaded again
    Destroy();
    chosen();
  });
  wait->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

}  // namespace kivo::shell::wx
