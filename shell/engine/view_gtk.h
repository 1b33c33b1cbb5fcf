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
  void go_back() override;
  void go_forward() override;
  double zoom() const override;
  void set_zoom(double level) override;
  void find(const std::string& text, FindStep step) override;
  void end_find() override;
  void try_close() override;
  bool responsive() const override;

  WebKitWebView* webkit() const { return view_; }
  ViewEvents& events() const { return events_; }

  // Handlers are connected with `this` as data and disconnected before it goes.
  void connect(gpointer instance, const char* signal, GCallback handler,
               GConnectFlags flags = GConnectFlags{});

 private:
  ViewEvents& events_;
  WebKitWebView* view_ = nullptr;
  std::vector<std::pair<gpointer, gulong>> handlers_;
};

}  // namespace kivo::shell::engine
