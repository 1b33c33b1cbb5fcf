// One WKWebView, as the window that holds it sees it.
#pragma once

#import <WebKit/WebKit.h>

#include <map>
#include <memory>
#include <string>

#include "shell/engine/engine.h"

@class KivoViewDelegate;

// The web view of a remote page: our shortcut keys once the page has left them unhandled, and the
// mouse's back and forward buttons.
@interface KivoWebView : WKWebView
// Cleared before the C++ view goes; nil for views of our own pages.
@property(nonatomic, assign) kivo::shell::engine::ViewEvents* shortcutEvents;
@end

namespace kivo::shell::engine {

// Certificates that the user chose to trust, by host: the DER bytes of each. Shared by the
// engine, which fills it, and every view's delegate, which answers the server's challenge.
using TrustedHosts = std::map<std::string, std::string>;

class MacView final : public View {
 public:
  MacView(WKWebViewConfiguration* configuration, const ViewSetup& setup, ViewEvents& events,
          std::shared_ptr<const TrustedHosts> trusted);
  ~MacView() override;
  MacView(const MacView&) = delete;
  MacView& operator=(const MacView&) = delete;

  void* native_handle() override { return (__bridge void*)view_; }
  void load(const std::string& url) override;
  void run_script(const std::string& script, std::function<void(bool ran)> done) override;
  void run_page_script(const std::string& script) override;
  void reload() override;
  void show_error_page(const std::string& html, const std::string& failed_url) override;
  std::uint64_t loads_started() const override;
  bool responsive() const override;
  void end_page_process() override;
  std::string url() const override;
  void focus() override;
  void edit(EditCommand command) override;
  void go_back() override;
  void go_forward() override;
  double zoom() const override;
  void set_zoom(double level) override;
  void find(const std::string& text, FindStep step) override;
  void end_find() override;
  void try_close() override;

  ViewEvents& events() const { return events_; }
  // While a page of this view asks for a new window: the configuration WebKit wants the new view
  // made with (same session, same process pool, related to this page); nil at other times.
  WKWebViewConfiguration* popup_configuration() const;
  // A page's new window: ViewEvents::ready_to_show once the view is in its window.
  void show_when_ready(const WindowFeatures& features);

 private:
  ViewEvents& events_;
  bool remote_;
  KivoWebView* view_;
  KivoViewDelegate* delegate_;
  // Outlives the view for script callbacks that come after it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

NSString* ns_string(std::string_view text);

// The scheme handler for kivo://localhost/…, one for every view of the process.
id<WKURLSchemeHandler> make_app_scheme_handler(const AssetServer& server);

// What the user gets to see of a server's leaf certificate, and its PEM text.
Certificate certificate_of(SecTrustRef trust, const std::string& host);
// The DER bytes of a PEM certificate; empty when it is not one.
std::string der_of_pem(const std::string& pem);

}  // namespace kivo::shell::engine
