// One WebKitGTK view, as the window that holds it sees it.
#pragma once

#include <webkit2/webkit2.h>

#include <utility>
#include <vector>

#include "shell/engine/engine.h"

namespace kivo::shell::engine {

class GtkView final : public View {
 public:
  GtkView(WebKitWebContext* context, const ViewSetup& setup, ViewEvents& events);
  ~GtkView() override;
  GtkView(const GtkView&) = delete;
  GtkView& operator=(const GtkView&) = delete;

  void* native_handle() override { return view_; }
  void load(const std::string& url) override;
  void run_script(const std::string& script) override;
  void run_page_script(const std::string& script) override;
  std::string url() const override;
  void focus() override;
  void edit(EditCommand command) override;

  WebKitWebView* webkit() const { return view_; }
  ViewEvents& events() const { return events_; }

 private:
  // Handlers are connected with `this` as data and disconnected before it goes.
  void connect(gpointer instance, const char* signal, GCallback handler);

  ViewEvents& events_;
  WebKitWebView* view_ = nullptr;
  std::vector<std::pair<gpointer, gulong>> handlers_;
};

}  // namespace kivo::shell::engine
