// The running application: wx's application object, the program's handle, the window registry
// and the dispatch of page calls and menu events to the program's hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <wx/app.h>

#include "shell/bridge/events.h"
#include "shell/bridge/hook_queue.h"
#include "shell/bridge/page_call.h"
#include "shell/engine/engine.h"
#include "shell/rules/dialog_guard.h"
#include "shell/shell.h"

namespace kivo::shell::wx {

class ShellFrame;
class WxOperationHost;
class PageServices;

class ShellApp final : public wxApp, public App {
 public:
  // `after_setup` runs once, from the loop, after the setup hook (tests drive the app from it).
  ShellApp(Builder builder, Context context, std::function<void(App&)> after_setup);
  ~ShellApp() override;

  bool OnInit() override;
  void OnEventLoopExit(wxEventLoopBase* loop) override;

  // App
  Window* window(std::string_view label) override;
  std::expected<void, std::string> create_window(const WindowSpec& spec) override;
  std::expected<void, std::string> set_menu(const Menu& menu) override;
  std::expected<std::filesystem::path, std::string> app_config_dir() override;
  const PackageInfo& package_info() const override;

  // For frames.
  const Context& context() const { return context_; }
  engine::Engine& engine() { return *engine_; }
  // The faces of our error pages, from the packaged fonts.
  const rules::PageFonts& error_page_fonts();
  // Trusts the certificate for its host from now on, and at every start; a failure to keep it is
  // told in the notice bar of the window that asked.
  void trust_certificate(const engine::Certificate& certificate, wxWindow& asking);
  void frame_closing(ShellFrame& frame);
  void page_message(const std::string& label, std::uint64_t serial, std::string_view message);
  void menu_command(int id, ShellFrame& frame);
  // A popup window for a page of `opener`: its view, or nothing when there is none.
  engine::View* open_popup(ShellFrame& opener);

  // Quits as the menu's "Salir" does: every window's page is asked first, as closing asks it,
  // and the application ends once each has let it (or could not answer in time); a page whose
  // user chooses to stay keeps every window open.
  void quit();
  // Closes every window without asking their pages, and ends the loop.
  void quit_now();
  bool exit_requested() const { return exit_requested_; }
  ShellFrame* find_frame(std::string_view label) const;
  std::vector<ShellFrame*> frames() const;
  bridge::EventListeners& listeners() { return listeners_; }
  PageServices& page_services() { return *page_services_; }
  // How every window lets its page's dialogs through; sites blocked stay blocked for the run.
  rules::DialogGuard& dialog_guard() { return dialog_guard_; }
  // The wx id of an own menu item of the installed menu.
  std::optional<int> own_item_wx_id(std::string_view id) const;

 private:
  void answer_call(const std::string& label, std::uint64_t serial, Origin origin,
                   const bridge::PageCall& call);
  void end_loop();
  // A window's page answered the quit that is being asked about.
  void quit_answered(std::uint64_t round, std::uint64_t serial, bool go);
  // Quits once no window's page is left to answer.
  void settle_quit(std::uint64_t round);
  // The menu bar and the icon that every window has.
  void furnish(ShellFrame& frame);

  Builder builder_;
  Context context_;
  std::function<void(App&)> after_setup_;
  std::unique_ptr<PageServices> page_services_;
  std::unique_ptr<engine::Engine> engine_;
  std::optional<rules::PageFonts> error_page_fonts_;
  bridge::HookQueue hooks_;
  bridge::EventListeners listeners_;
  std::unique_ptr<WxOperationHost> operation_host_;
  std::map<std::string, ShellFrame*, std::less<>> frames_;
  std::uint64_t next_serial_ = 1;
  std::optional<Menu> menu_;
  std::map<int, std::string> own_item_ids_;
  bool exit_requested_ = false;
  rules::DialogGuard dialog_guard_;
  // The quit being asked about: its number, and the windows whose pages have not answered.
  struct QuitRound {
    std::uint64_t number = 0;
    std::set<std::uint64_t> waiting;
  };
  std::optional<QuitRound> quit_round_;
  std::uint64_t quit_rounds_ = 0;
};

}  // namespace kivo::shell::wx
