// The WKWebView engine: the application's default website data store, one process pool, our
// scheme, the downloads, the certificates the user trusted, and the network monitor.
// Built with ARC.
#import <Network/Network.h>
#import <WebKit/WebKit.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/engine/downloads_mac.h"
#include "shell/engine/text_mac.h"
#include "shell/engine/view_mac.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::engine {

namespace {

// How long a probe may take before the server counts as still away, in seconds.
constexpr NSTimeInterval probe_timeout_seconds = 4;

class MacEngine final : public Engine {
 public:
  explicit MacEngine(EngineSetup setup) : setup_(std::move(setup)) {
    // WebKit keeps website data (cookies included) in the application's default store, under
    // its bundle identifier; the store is made here so that the network process starts early.
    store_ = [WKWebsiteDataStore defaultDataStore];
    pool_ = [[WKProcessPool alloc] init];
    scheme_ = make_app_scheme_handler(setup_.assets);
    downloads_ = [[KivoDownloads alloc] init];
  }
  MacEngine(const MacEngine&) = delete;
  MacEngine& operator=(const MacEngine&) = delete;

  ~MacEngine() override {
    if (monitor_ != nullptr) nw_path_monitor_cancel(monitor_);
  }

  std::unique_ptr<View> create_view(const ViewSetup& setup, ViewEvents& events) override {
    if (setup.opener != nullptr) {
      // A page's new window: WebKit requires the view to be made with the configuration it handed
      // to the opener's UI delegate, which relates the two pages.
      WKWebViewConfiguration* given = static_cast<MacView*>(setup.opener)->popup_configuration();
      if (given == nil) return nullptr;
      return std::make_unique<MacView>(given, setup, events, parts());
    }
    WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
    configuration.processPool = pool_;
    configuration.websiteDataStore = store_;
    [configuration setURLSchemeHandler:scheme_ forURLScheme:ns_string(rules::app_scheme)];
    return std::make_unique<MacView>(configuration, setup, events, parts());
  }

  void trust_certificate(const std::string& host, const std::string& pem) override {
    auto der = der_of_pem(pem);
    if (!der.empty()) (*trusted_)[host] = std::move(der);
  }

  void on_network_change(std::function<void()> changed) override {
    listeners_->push_back(std::move(changed));
    if (monitor_ != nullptr) return;
    monitor_ = nw_path_monitor_create();
    nw_path_monitor_set_queue(monitor_, dispatch_get_main_queue());
    // The first update describes the network as it is; only later ones are changes.
    auto first = std::make_shared<bool>(true);
    auto listeners = listeners_;
    nw_path_monitor_set_update_handler(monitor_, ^(nw_path_t) {
      if (std::exchange(*first, false)) return;
      for (const auto& listener : *listeners) listener();
    });
    nw_path_monitor_start(monitor_);
  }

  void probe(const std::string& url, std::function<void(bool reachable)> answered) override {
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(answered));
    NSURL* address = [NSURL URLWithString:ns_string(url)];
    if (address == nil) {
      dispatch_async(dispatch_get_main_queue(), ^{
        (*answer)(false);
      });
      return;
    }
    // A HEAD request: the cheapest question that URLSession asks, answered by any response.
    NSMutableURLRequest* request =
        [NSMutableURLRequest requestWithURL:address
                                cachePolicy:NSURLRequestReloadIgnoringLocalCacheData
                            timeoutInterval:probe_timeout_seconds];
    [request setHTTPMethod:@"HEAD"];
    NSURLSessionDataTask* task = [[NSURLSession sharedSession]
        dataTaskWithRequest:request
          completionHandler:^(NSData*, NSURLResponse* response, NSError*) {
            const bool reachable = response != nil;
            dispatch_async(dispatch_get_main_queue(), ^{
              (*answer)(reachable);
            });
          }];
    [task resume];
  }

 private:
  MacEngineParts parts() const {
    return {.trusted = trusted_,
            .downloads = downloads_,
            .notification_origins = setup_.notification_origins};
  }

  EngineSetup setup_;
  WKWebsiteDataStore* store_;
  WKProcessPool* pool_;
  id<WKURLSchemeHandler> scheme_;
  KivoDownloads* downloads_;
  std::shared_ptr<TrustedHosts> trusted_ = std::make_shared<TrustedHosts>();
  std::shared_ptr<std::vector<std::function<void()>>> listeners_ =
      std::make_shared<std::vector<std::function<void()>>>();
  nw_path_monitor_t monitor_ = nullptr;
};

}  // namespace

// The process is named by its bundle.
void Engine::name_process(const std::string& /*identifier*/) {}

std::unique_ptr<Engine> Engine::start(EngineSetup setup) {
  return std::make_unique<MacEngine>(std::move(setup));
}

}  // namespace kivo::shell::engine
