// What a page asks of the window that shows it and what the window is told about it: the page's
// own dialogs, printing, permissions, its notifications, its downloads, and what it tried beyond
// what the user's clicks allow. Every decision is the user's, in the window, or a fixed rule of
// the engine; never the page's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/rules/gesture_budget.h"
#include "shell/store/downloads.h"
#include "shell/store/site_permissions.h"

namespace kivo::shell::engine {

struct ScriptDialog {
  enum class Kind { alert, confirm, prompt };
  Kind kind = Kind::alert;
  std::string message;
  std::string default_text;  // prompt only
};

struct ScriptDialogAnswer {
  bool confirmed = false;           // confirm and prompt: the user accepted
  std::optional<std::string> text;  // prompt: what the user entered; null for the page when none
};

struct PermissionRequest {
  std::string origin;  // of the page shown in the view: "https://host[:port]"
  std::vector<store::SitePermission> kinds;
};

struct PageNotification {
  std::string origin;  // of the page shown in the view
  std::string title;
  std::string body;
};

// A download under way.
struct DownloadProgress {
  std::uint64_t id = 0;  // tells the downloads of the run apart
  std::string name;      // the name it will have, or one already taken meanwhile
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;  // when the server announced it
};

struct DownloadOutcome {
  std::uint64_t id = 0;
  std::string name;  // the name the file got, or the name it would have had
  std::filesystem::path folder;
  std::optional<store::DownloadFailure> failure;
};

// A server, or a proxy, that asks for a user name and a password (HTTP authentication).
struct CredentialsRequest {
  std::string host;
  int port = 0;
  std::string realm;  // the server's own name for what it protects; may be empty
  bool proxy = false;
  int failures = 0;  // answers already given for it that the server turned down
};

struct Credentials {
  std::string user;
  std::string password;
};

// A server that asks this computer for a TLS client certificate.
struct CertificateRequest {
  std::string host;
  int port = 0;
  int failures = 0;  // certificates already given for it that did not do
};

// A certificate with its private key, in the user's own files: a PKCS#12 file and its password,
// or PEM files (the certificate, and the key when it is not in the same file).
struct ClientCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;
  std::string password;
  friend bool operator==(const ClientCertificate&, const ClientCertificate&) = default;
};

// Called on the main thread. An answer may come later, once; an answer function dropped without
// being called gives the cautious answer (dismissed, refused).
class PageEvents {
 public:
  virtual void script_dialog(ScriptDialog dialog,
                             std::function<void(ScriptDialogAnswer)> answer) = 0;
  // Shows the engine's print dialog for the page, over its window but modal for nothing, and
  // returns at once; `closed` runs once the dialog has gone (printed, dismissed, or its window
  // closed).
  using PrintDialog = std::function<void(std::function<void()> closed)>;
  // `by_user`: the user's own request (Ctrl+P) rather than the page's print().
  virtual void print_requested(bool by_user, PrintDialog open_print_dialog) = 0;
  // The page's print() for an engine whose print dialog still runs until it is dismissed: it
  // counts as closed once `run_print_dialog` returns.
  void print_requested(std::function<void()> run_print_dialog) {
    print_requested(false,
                    [run = std::move(run_print_dialog)](const std::function<void()>& closed) {
                      run();
                      closed();
                    });
  }
  // Remote pages only; connection windows are refused without asking.
  virtual void permission_requested(PermissionRequest request,
                                    std::function<void(bool allowed)> answer) = 0;
  virtual void notification(PageNotification notification, std::function<void()> clicked) = 0;
  // At a download's start and as its data comes (a few times a second at most); `cancel` ends it
  // and removes what it wrote. download_ended follows in every case.
  virtual void download_progress(DownloadProgress progress, std::function<void()> cancel) = 0;
  virtual void download_ended(DownloadOutcome outcome) = 0;
  // The page of `origin` tried more than the user's clicks and keys allow (a download without
  // one, a second window or hand-off of one): true when the user has let the site do so;
  // otherwise it does not happen, and the window says so once per page and kind.
  virtual bool beyond_gesture(rules::PageBurst what, const std::string& origin) = 0;
  // Remote pages only. Without credentials the page goes on unauthenticated (the server's own
  // answer shows); without a certificate the connection goes on without one.
  virtual void credentials_requested(CredentialsRequest request,
                                     std::function<void(std::optional<Credentials>)> answer) = 0;
  virtual void certificate_requested(
      CertificateRequest request, std::function<void(std::optional<ClientCertificate>)> answer) = 0;
  virtual ~PageEvents() = default;
};

// What the engine tells its web processes at start about notifications, so that a page reads
// the remembered answer (Notification.permission) before it asks.
struct NotificationOrigins {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

}  // namespace kivo::shell::engine
