/*
 * Runs the application from wx's start to the end of its loop. Windows live in a map by label, and
 * each carries a serial that is not given out twice, so late work for a closed window is not taken
 * for a new one with the same label. Page calls and menu clicks go through the hook queue to the
 * program's handlers, and an answer returns only to the window that asked. Quitting is a numbered
 * round: quit asks the windows, quit_answered and frame_closing strike them off, and settle_quit
 * closes everything once none is left. After end_loop no window can be made.
 */
#include "shell/wx/shell_app.h"

#include <wx/evtloop.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "shell/bridge/page_library_ops.h"
#include "shell/bridge/page_origin.h"
#include "shell/rules/popup_placement.h"
#include "shell/rules/site_names.h"
#include "shell/store/user_dirs.h"
#include "shell/wx/app_menu_bar.h"
#include "shell/wx/frame.h"
#include "shell/wx/menu_bar.h"
#include "shell/wx/operation_host.h"
#include "shell/wx/page_services.h"

namespace kivo::shell::wx {

namespace {

// Own menu items get ids from here up, far above wx's stock ids.
constexpr int first_own_item_id = wxID_HIGHEST + 1000;

// A folder that cannot be found becomes nothing and its error text is dropped, so the start goes
// on without it.
std::optional<std::filesystem::path> found(std::expected<std::filesystem::path, std::string> dir) {
  if (!dir) return std::nullopt;
  return *dir;
}

// Splits interleaved RGBA into the separate colour and alpha planes wx keeps. A 2x2 image must
// bring 16 bytes; its last pixel (i = 3) is read from bytes 12 to 15 and written to colour bytes 9
// to 11 and alpha byte 3. Any other length gives an empty icon, which furnish tests with IsOk.
wxIcon icon_from(const Image& image) {
  const auto pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // The signs are tested first, so a pixel count made from a negative side is not used.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != pixels * 4) return {};
  wxImage picture(image.width, image.height);
  // Without this the image has no alpha plane and GetAlpha returns null.
  picture.InitAlpha();
  unsigned char* rgb = picture.GetData();
  unsigned char* alpha = picture.GetAlpha();
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[i * 3] = image.rgba[i * 4];
    rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    alpha[i] = image.rgba[i * 4 + 3];
  }
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(picture));
  return icon;
}

// Nothing means the id is no edit command, and menu_command goes on to look among the program's
// own items.
std::optional<engine::EditCommand> edit_command(int wx_id) {
  switch (wx_id) {
    case wxID_UNDO:
      return engine::EditCommand::undo;
    case wxID_REDO:
      return engine::EditCommand::redo;
    case wxID_CUT:
      return engine::EditCommand::cut;
    case wxID_COPY:
      return engine::EditCommand::copy;
    case wxID_PASTE:
      return engine::EditCommand::paste;
    case wxID_SELECTALL:
      return engine::EditCommand::select_all;
    default:
      return std::nullopt;
  }
}

// An own item's id is all that a MenuEvent tells the handlers, so an empty one is turned down
// here, before set_menu changes anything.
std::expected<void, std::string> check_menu(const Menu& menu) {
  for (const auto& submenu : menu.submenus) {
    for (const auto& item : submenu.items) {
      if (item.kind == MenuItem::Kind::own && item.id.empty()) {
        return std::unexpected("Un elemento propio del menú necesita un identificador");
      }
    }
  }
  return {};
}

}  // namespace

// Jobs the hook queue hands to this function are posted with CallAfter, so they run from the loop
// and not inside the code that submitted them.
ShellApp::ShellApp(Builder builder, Context context, std::function<void(App&)> after_setup)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      after_setup_(std::move(after_setup)),
      hooks_([this](const bridge::HookQueue::Job& job) { CallAfter(job); }),
      operation_host_(std::make_unique<WxOperationHost>(*this)) {}

// Defined here because the header only declares PageServices and WxOperationHost, and unique_ptr
// needs the whole type to delete them.
ShellApp::~ShellApp() = default;

bool ShellApp::OnInit() {
  // The loop ends when the last of our windows closes, which frame_closing decides.
  SetExitOnFrameDelete(false);
  SetAppDisplayName(wxString::FromUTF8(context_.package.name));

  // The website data, and with it the network process, before the first window asks for a page.
  const auto env = store::current_user_environment();
  const auto data_dir = found(store::app_data_dir(this_platform, env, context_.package.identifier));
  // Made before the engine, whose notification_origins callback reads it.
  page_services_ = std::make_unique<PageServices>(
      context_.package,
      PageServices::Folders{
          .data = data_dir,
          .config = found(store::app_config_dir(this_platform, env, context_.package.identifier)),
          .downloads = store::download_dir(this_platform, env)});
  // The callbacks hold `this` and read context_ and page_services_. Both members are declared
  // before engine_, so the engine is destroyed first; keep that order.
  engine_ = engine::Engine::start(
      {.assets =
           [this](std::string_view path) { return bridge::serve_asset(context_.assets, path); },
       .data_dir = data_dir,
       .cache_dir = found(store::app_cache_dir(this_platform, env, context_.package.identifier)),
       .notification_origins = [this] { return page_services_->notification_origins(); }});
  // Done before any window exists, so the first page loaded already benefits.
  for (const auto& trusted : page_services_->trusted_certificates()) {
    engine_->trust_certificate(trusted.host, trusted.pem);
  }
  engine_->on_network_change([this] {
    for (auto* frame : frames()) frame->network_changed();
  });

  // OnInit runs before the main loop, so the setup hook is posted to run inside it. after_setup_
  // is posted only once setup has been submitted, to come behind it.
  CallAfter([this] {
    hooks_.submit([this] { builder_.setup(*this); });
    if (after_setup_) CallAfter([this] { after_setup_(*this); });
  });
  return true;
}

Window* ShellApp::window(std::string_view label) { return find_frame(label); }

// Null for an unknown label. Code that kept a label across a turn of the loop must compare the
// serial as well.
ShellFrame* ShellApp::find_frame(std::string_view label) const {
  const auto it = frames_.find(label);
  return it == frames_.end() ? nullptr : it->second;
}

// A copy, in label order, so that callers can close windows while walking it although
// frame_closing erases from frames_.
std::vector<ShellFrame*> ShellApp::frames() const {
  std::vector<ShellFrame*> all;
  all.reserve(frames_.size());
  for (const auto& [label, frame] : frames_) all.push_back(frame);
  return all;
}

// The label is registered only once the view exists, so a window that failed is not found by
// anyone and its label stays free.
std::expected<void, std::string> ShellApp::create_window(const WindowSpec& spec) {
  if (spec.label.empty()) return std::unexpected("Una ventana necesita una etiqueta");
  if (find_frame(spec.label) != nullptr) {
    return std::unexpected("Ya existe una ventana con la etiqueta «" + spec.label + "»");
  }
  if (exit_requested_) return std::unexpected("La aplicación se está cerrando");

  const bool own_pages = spec.page.kind == Page::Kind::packaged;
  // The serial goes up even when a label is used again, which is how page_message and answer_call
  // tell the two windows apart.
  auto* frame = new ShellFrame(*this, spec, own_pages, next_serial_++);
  if (!frame->create_view(own_pages
                              ? bridge::packaged_page_url(spec.page.location, context_.dev_url)
                              : spec.page.location)) {
    frame->Destroy();
    return std::unexpected("No se pudo crear la vista web de la ventana «" + spec.label + "»");
  }
  // The menu bar goes on first, so the client size below is set on a frame that already has it.
  furnish(*frame);

  // Both sides are needed: 800 by 0 leaves the frame at the size it was made with.
  if (spec.inner.width > 0 && spec.inner.height > 0) {
    frame->SetClientSize(wxSize(spec.inner.width, spec.inner.height));
  }
  // The minimum is the page's: the frame adds what lies around it once it knows.
  frame->keep_page_minimum();
  // After the sizing, since centring works from the frame's current size.
  if (spec.centered) frame->Centre(wxBOTH);

  // Registered before it is shown, so code that showing it sets off can find it by label.
  frames_.emplace(spec.label, frame);
  frame->Show();
  frame->Raise();
  frame->focus_page();
  return {};
}

// Returns null to refuse: while exiting, when the opener has no view, when the label is taken or
// when the view cannot be made. Serial 7 gives "popup-7", a label the program may have used for a
// window of its own. The popup is registered here but, unlike in create_window, not shown.
engine::View* ShellApp::open_popup(ShellFrame& opener) {
  if (exit_requested_ || opener.view() == nullptr) return nullptr;
  const std::uint64_t serial = next_serial_++;
  // Named after the site it comes from, never after us; its page's title follows.
  const WindowSpec spec{.label = "popup-" + std::to_string(serial),
                        .title = rules::popup_title("", opener.view()->url(), ""),
                        .page = Page::external("")};
  if (find_frame(spec.label) != nullptr) return nullptr;
  // Made at the default content size: the engine reports the size of a window not yet shown as
  // the size its page asked for when it asked for none.
  auto* frame =
      new ShellFrame(*this, spec, false, serial,
                     {rules::default_popup_content.width, rules::default_popup_content.height});
  // Told before the view is made, so the view's first events already find a popup.
  frame->make_popup(opener);
  if (!frame->create_view("", opener.view())) {
    frame->Destroy();
    return nullptr;
  }
  furnish(*frame);
  frames_.emplace(spec.label, frame);
  return frame->view();
}

// Gives a new window the menu set so far; windows older than the menu get theirs from set_menu.
// The bar is built anew for each frame because a wxMenuBar belongs to one frame.
void ShellApp::furnish(ShellFrame& frame) {
  if (menu_ && menu_placement(this_platform) == MenuPlacement::each_window) {
    frame.install_menu_bar(build_menu_bar(*menu_, first_own_item_id), *menu_);
  }
  if (const wxIcon icon = icon_from(context_.window_icon); icon.IsOk()) frame.SetIcon(icon);
}

// A rejected menu leaves the installed one and its ids as they were.
std::expected<void, std::string> ShellApp::set_menu(const Menu& menu) {
  if (auto valid = check_menu(menu); !valid) return valid;
  // Kept for windows made later, which furnish equips from it.
  menu_ = menu;
  // Numbered from the same first id as the bars built below. The two must agree, or a click would
  // find the wrong item or none.
  own_item_ids_ = own_item_ids(menu, first_own_item_id);
  if (menu_placement(this_platform) == MenuPlacement::application) {
    install_application_menu_bar(menu, first_own_item_id);
  } else {
    for (auto* frame : frames()) {
      frame->install_menu_bar(build_menu_bar(menu, first_own_item_id), menu);
    }
  }
  return {};
}

std::expected<std::filesystem::path, std::string> ShellApp::app_config_dir() {
  return store::app_config_dir(this_platform, store::current_user_environment(),
                               context_.package.identifier);
}

const PackageInfo& ShellApp::package_info() const { return context_.package; }

// Read at the first error page and then kept, so the reference stays good for the application's
// life. A font that is not found is an empty string.
const rules::PageFonts& ShellApp::error_page_fonts() {
  if (!error_page_fonts_) {
    const auto font = [this](std::string_view key) {
      auto served = bridge::serve_asset(context_.assets, key);
      // A table without the key answers with its index page: not a font.
      return served && served->content_type == "font/woff2" ? std::move(served->body)
                                                            : std::string();
    };
    error_page_fonts_ =
        rules::PageFonts{.archivo = font("/fonts/archivo-latin-normal.woff2"),
                         .instrument_serif = font("/fonts/instrumentserif-latin-italic.woff2"),
                         .inter = font("/fonts/inter-latin-normal.woff2"),
                         .sora = font("/fonts/sora-latin-normal.woff2")};
  }
  return *error_page_fonts_;
}

// The engine is told first and does not depend on the storing, so the choice holds for this run
// even if it cannot be kept.
void ShellApp::trust_certificate(const engine::Certificate& certificate, wxWindow& asking) {
  engine_->trust_certificate(certificate.host, certificate.pem);
  page_services_->trust({certificate.host, certificate.facts.sha256, certificate.pem}, asking);
}

// Walks the map from the lowest wx id, so of two items with the same id the first numbered is
// found.
std::optional<int> ShellApp::own_item_wx_id(std::string_view id) const {
  for (const auto& [wx_id, own] : own_item_ids_) {
    if (own == id) return wx_id;
  }
  return std::nullopt;
}

void ShellApp::frame_closing(ShellFrame& frame) {
  const std::string label(frame.label());
  // The pointer is compared too, so a frame that was never registered cannot remove another window
  // under its label.
  if (const auto it = frames_.find(label); it != frames_.end() && it->second == &frame) {
    frames_.erase(it);
  }
  listeners_.forget_window(label);
  // A window that closes during a quit will not answer any more, so it counts as having agreed.
  if (quit_round_ && quit_round_->waiting.erase(frame.serial()) > 0) {
    CallAfter([this, round = quit_round_->number] { settle_quit(round); });
  }
  if (frames_.empty()) end_loop();
}

void ShellApp::end_loop() {
  // Stays set from here on: create_window and open_popup refuse, and quit does nothing.
  exit_requested_ = true;
  // wx ends only the active loop: inside a nested loop (a wait, a modal run) the main loop is
  // ended once the nested one has returned, from OnEventLoopExit.
  if (wxEventLoopBase* main = GetMainLoop(); main != nullptr && main->IsRunning()) ExitMainLoop();
}

// The test against the main loop keeps that loop's own exit from posting another end.
void ShellApp::OnEventLoopExit(wxEventLoopBase* loop) {
  wxApp::OnEventLoopExit(loop);
  if (exit_requested_ && loop != GetMainLoop()) CallAfter([this] { end_loop(); });
}

// With windows 1 and 3 open the round waits for {1, 3}. A yes from 1 leaves {3} and nothing closes
// yet; a yes from 3 empties the set and the application ends.
void ShellApp::quit() {
  // Asked already: the pages' answers, or the user's, are on their way.
  if (quit_round_ || exit_requested_) return;
  // A new number for each round, so a late answer to an abandoned quit does not count in the next.
  QuitRound round{.number = ++quit_rounds_, .waiting = {}};
  const auto all = frames();
  for (const auto* frame : all) round.waiting.insert(frame->serial());
  quit_round_ = std::move(round);
  for (auto* frame : all) {
    frame->ask_before_quit([this, number = quit_round_->number, serial = frame->serial()](bool go) {
      quit_answered(number, serial, go);
    });
  }
  // With no window open nobody will answer, so the quit is settled here; while any is waiting this
  // does nothing.
  if (quit_round_) settle_quit(quit_round_->number);
}

void ShellApp::quit_answered(std::uint64_t round, std::uint64_t serial, bool go) {
  if (!quit_round_ || quit_round_->number != round) return;
  if (!go) {
    // The user stays on a page: nothing closes.
    quit_round_.reset();
    return;
  }
  quit_round_->waiting.erase(serial);
  // From the loop: an answer may come while the windows are still being asked.
  CallAfter([this, round] { settle_quit(round); });
}

// May be posted more than once for a round. If two answers arrive before either post runs, the
// first post quits and the second finds no round.
void ShellApp::settle_quit(std::uint64_t round) {
  if (!quit_round_ || quit_round_->number != round || !quit_round_->waiting.empty()) return;
  quit_round_.reset();
  quit_now();
}

// Close(true) cannot be vetoed. The round is dropped first, so answers still to come are ignored,
// and the loop is ended even when no window was open.
void ShellApp::quit_now() {
  quit_round_.reset();
  for (auto* frame : frames()) frame->Close(true);
  end_loop();
}

// Stock ids are handled here and do not reach the program; an id that belongs to no own item is
// ignored.
void ShellApp::menu_command(int id, ShellFrame& frame) {
  if (id == wxID_EXIT) {
    quit();
    return;
  }
  if (const auto command = edit_command(id)) {
    if (frame.view() != nullptr) frame.view()->edit(*command);
    return;
  }
  const auto it = own_item_ids_.find(id);
  if (it == own_item_ids_.end()) return;
  // The event is copied into the job, since set_menu may replace the map before the job runs.
  hooks_.submit([this, event = MenuEvent{it->second}] {
    for (const auto& handler : builder_.menu_handlers) handler(*this, event);
  });
}

// Drops a message whose window has closed or been replaced under the same label, and one that does
// not parse as a call.
void ShellApp::page_message(const std::string& label, std::uint64_t serial,
                            std::string_view message) {
  ShellFrame* frame = find_frame(label);
  if (frame == nullptr || frame->serial() != serial || frame->view() == nullptr) return;
  auto call = bridge::parse_page_call(message);
  if (!call) return;
  // Answered at once, without a turn in the hook queue, as no handler is needed.
  if (call->shape_error) {
    frame->eval_in_page(bridge::settle_script(call->id, Answer::reject(*call->shape_error)));
    return;
  }
  // The origin is the page's at arrival; the call itself waits its turn.
  const Origin origin = bridge::classify_page(frame->view()->url(), context_.dev_url);
  // The captures are copies, because `label` and `message` are the caller's and may be gone when
  // the job runs.
  CallAfter([this, label, serial, origin, call = std::move(*call)] {
    hooks_.submit(
        [this, label, serial, origin, call] { answer_call(label, serial, origin, call); });
  });
}

// Runs as a hook job. Commands the program does not know and calls the permissions refuse are
// rejected, so the page's call is settled in those cases too.
void ShellApp::answer_call(const std::string& label, std::uint64_t serial, Origin origin,
                           const bridge::PageCall& call) {
  Answer answer;
  switch (bridge::check_call(context_.permissions, call.cmd, origin, label, label)) {
    case bridge::Verdict::program_command: {
      auto handled = builder_.page_calls(*this, call.cmd, call.args);
      answer = handled ? std::move(*handled) : Answer::reject(unknown_command_message(call.cmd));
      break;
    }
    case bridge::Verdict::shell_operation:
      answer = bridge::run_operation(*operation_host_, bridge::Caller{label, label}, call.cmd,
                                     call.args);
      break;
    case bridge::Verdict::refused:
      answer = Answer::reject(refusal_message(call.cmd));
      break;
  }
  // Looked up again because the handler may have closed the window; the answer is then dropped,
  // also when a new window has taken the label.
  ShellFrame* frame = find_frame(label);
  if (frame != nullptr && frame->serial() == serial)
    frame->eval_in_page(bridge::settle_script(call.id, answer));
}

}  // namespace kivo::shell::wx
