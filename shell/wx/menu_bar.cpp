/*
 * Turns the menu model into a wx menu bar and maps the wx ids of own items back to the model's
 * ids. The bar and the map are built by separate walks over the same model, which agree only if
 * both get the same first_id and number items alike. Disabled items are greyed while building,
 * disabled submenus in a later call.
 */
#include "shell/wx/menu_bar.h"

#include <wx/menu.h>

namespace kivo::shell::wx {

namespace {

// An own item's text is shown as given: no mnemonic and no shortcut may be read into it.
wxString literal_label(const std::string& text) {
  wxString label = wxString::FromUTF8(text);
  // wx takes a single & as a mnemonic mark and text after a tab as a shortcut, so "A & B" becomes
  // "A && B" and a tab a space.
  label.Replace("&", "&&");
  label.Replace("\t", " ");
  return label;
}

}  // namespace

int standard_item_id(MenuItem::Kind kind) {
  switch (kind) {
    case MenuItem::Kind::quit:
      return wxID_EXIT;
    case MenuItem::Kind::undo:
      return wxID_UNDO;
    case MenuItem::Kind::redo:
      return wxID_REDO;
    case MenuItem::Kind::cut:
      return wxID_CUT;
    case MenuItem::Kind::copy:
      return wxID_COPY;
    case MenuItem::Kind::paste:
      return wxID_PASTE;
    case MenuItem::Kind::select_all:
      return wxID_SELECTALL;
    case MenuItem::Kind::own:
    case MenuItem::Kind::separator:
      return 0;
  }
  return 0;
}

const char* standard_item_shortcut(MenuItem::Kind kind) {
  switch (kind) {
    case MenuItem::Kind::quit:
      return "Ctrl+Q";
    case MenuItem::Kind::undo:
      return "Ctrl+Z";
    case MenuItem::Kind::redo:
      return "Ctrl+Shift+Z";
    case MenuItem::Kind::cut:
      return "Ctrl+X";
    case MenuItem::Kind::copy:
      return "Ctrl+C";
    case MenuItem::Kind::paste:
      return "Ctrl+V";
    case MenuItem::Kind::select_all:
      return "Ctrl+A";
    case MenuItem::Kind::own:
    case MenuItem::Kind::separator:
      return "";
  }
  return "";
}

// Only own items use up a number: with first_id 100, the items own, separator, copy, own give 100
// and 101. Any change here must be made in build_menu_bar too.
std::map<int, std::string> own_item_ids(const Menu& menu, int first_id) {
  std::map<int, std::string> ids;
  int next = first_id;
  for (const auto& submenu : menu.submenus) {
    for (const auto& item : submenu.items) {
      if (item.kind == MenuItem::Kind::own) ids.emplace(next++, item.id);
    }
  }
  return ids;
}

// The caller receives a new bar that is not attached to a frame yet.
wxMenuBar* build_menu_bar(const Menu& menu, int first_id) {
  auto* bar = new wxMenuBar;
  int next = first_id;
  for (const auto& submenu : menu.submenus) {
    auto* wx_menu = new wxMenu;
    for (const auto& item : submenu.items) {
      wxMenuItem* added = nullptr;
      switch (item.kind) {
        case MenuItem::Kind::separator:
          wx_menu->AppendSeparator();
          // Skips the enabled check below, since added is still null for a separator.
          continue;
        case MenuItem::Kind::own:
          added = wx_menu->Append(next++, literal_label(item.text));
          break;
        default:
          // The text is given, so wx adds no stock label; the shortcut is ours.
          added =
              wx_menu->Append(standard_item_id(item.kind),
                              literal_label(item.text) + "\t" + standard_item_shortcut(item.kind));
          break;
      }
      if (!item.enabled) added->Enable(false);
    }
    bar->Append(wx_menu, literal_label(submenu.title));
  }
  return bar;
}

void apply_submenu_states(wxMenuBar& bar, const Menu& menu) {
  // The index serves both sides because build_menu_bar appends one menu per submenu, in model
  // order. Nothing is enabled again here, so a freshly built bar is expected.
  for (std::size_t i = 0; i < menu.submenus.size(); ++i) {
    if (!menu.submenus[i].enabled) bar.EnableTop(i, false);
  }
}

}  // namespace kivo::shell::wx
