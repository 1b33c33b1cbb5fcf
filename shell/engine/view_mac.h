// One WKWebView, as the window that holds it sees it.
#pragma once

#import <WebKit/WebKit.h>

#include "shell/engine/engine.h"

@class KivoViewDelegate;

namespace kivo::shell::engine {

class MacView final : public View {
 public:
  MacView(WKWebViewConfiguration* configuration, const ViewSetup& setup, ViewEvents& events);
  ~MacView() override;
  MacView(const MacView&) = delete;
  MacView& operator=(const MacView&) = delete;

  void* native_handle() override { return (__bridge void*)view_; }
  void load(const std::string& url) override;
  void run_script(const std::string& script) override;
  void run_page_script(const std::string& script) override;
  std::string url() const override;
  void focus() override;
  void edit(EditCommand command) override;

  ViewEvents& events() const { return events_; }

 private:
  ViewEvents& events_;
  WKWebView* view_;
  KivoViewDelegate* delegate_;
};

// The scheme handler for kivo://localhost/…, one for every view of the process.
id<WKURLSchemeHandler> make_app_scheme_handler(const AssetServer& server);

}  // namespace kivo::shell::engine
