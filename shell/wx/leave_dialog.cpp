/*
 * Asks the leave question in a modal message box and turns the pressed button into a bool.
 */
#include "shell/wx/leave_dialog.h"

#include <wx/msgdlg.h>

namespace kivo::shell::wx {

bool ask_to_leave(wxWindow* parent) {
  wxMessageDialog dialog(parent, wxString::FromUTF8("¿Salir de esta página?"), parent->GetLabel(),
                         wxYES_NO | wxNO_DEFAULT);
  dialog.SetExtendedMessage(
      wxString::FromUTF8("Es posible que los cambios que has hecho no se guarden."));
  dialog.SetYesNoLabels(wxString::FromUTF8("&Salir"), wxString::FromUTF8("&Quedarse"));
  // Anything but the Yes button, here labelled "Salir", means staying.
  return dialog.ShowModal() == wxID_YES;
}

}  // namespace kivo::shell::wx
