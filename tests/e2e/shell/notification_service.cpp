/*
 * Runs a private dbus-daemon and answers desktop notification calls on it from a thread with its
 * own GLib main loop. start spawns the daemon, polls until it accepts a connection, then launches
 * the thread and blocks until that thread reports how its RequestName call went. From then on
 * on_method handles calls on that thread and appends to the shared State, which notified copies
 * out under the mutex, while invoke_action sends signals over the same connection. The destructor
 * ends the loop and thread first and the daemon last.
 */
#include "notification_service.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "shell/testing/testing.h"

extern char** environ;

namespace kivo::e2e {

namespace {

// GDBus checks incoming arguments against this description before on_method runs, so the eight
// inputs of Notify must stay in step with the format string that unpacks them there.
constexpr const char* introspection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

}  // namespace

// The mutex guards only notified. What the service thread stores in connection, context and loop
// is in place before it fulfils the promise that start waits on, so other threads read them
// without the lock.
struct NotificationService::State {
  mutable std::mutex mutex;
  std::vector<Notified> notified;
  GDBusConnection* connection = nullptr;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
};

namespace {

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& state = *static_cast<NotificationService::State*>(data);
  const std::string name = method;
  if (name == "GetCapabilities") {
    const gchar* capabilities[] = {"actions", "body", "body-markup", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "Servicio de prueba", "kivo", "1", "1.2"));
  } else if (name == "CloseNotification") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Notify") {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariantIter* hints = nullptr;
    // The & strings point into parameters and are not freed, while the array and the dictionary
    // come back as allocated iterators that must be. Notified copies the text, so it outlives the
    // call.
    g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body,
                  &actions, &hints, &timeout);
    Notified notified{.app_name = app, .summary = summary, .body = body};
    const gchar* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) notified.actions.emplace_back(action);
    g_variant_iter_free(actions);
    g_variant_iter_free(hints);
    {
      std::lock_guard lock(state.mutex);
      // Records are never removed, so size plus one gives unique ids from 1 up: the third Notify
      // finds two records and gets 3. The record is stored before the reply goes out, so once a
      // client has its id, notified() already includes it.
      notified.id = static_cast<std::uint32_t>(state.notified.size() + 1);
      state.notified.push_back(notified);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notified.id));
  } else {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown");
  }
}

// Tests readiness with a full client handshake on a throwaway connection, since the socket file
// alone would not show that the daemon answers.
bool can_connect(const std::string& address) {
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr) return false;
  g_object_unref(connection);
  return true;
}

}  // namespace

std::expected<std::unique_ptr<NotificationService>, std::string> NotificationService::start(
    const std::filesystem::path& dir) {
  std::unique_ptr<NotificationService> service(new NotificationService);
  service->address_ = "unix:path=" + (dir / "bus").string();
  std::string arg0 = "dbus-daemon", session = "--session", nofork = "--nofork",
              nopidfile = "--nopidfile", address = "--address=" + service->address_;
  char* argv[] = {arg0.data(),      session.data(), nofork.data(),
                  nopidfile.data(), address.data(), nullptr};
  if (posix_spawnp(&service->daemon_, "dbus-daemon", nullptr, nullptr, argv, environ) != 0) {
    return std::unexpected("cannot start dbus-daemon");
  }
  const auto deadline =
      std::chrono::steady_clock::now() + shell::testing::scaled(std::chrono::seconds(10));
  while (!can_connect(service->address_)) {
    // On timeout the service is destroyed with state_ still null, so its destructor skips the
    // thread and only stops the daemon.
    if (std::chrono::steady_clock::now() > deadline) return std::unexpected("no bus");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  auto state = std::make_shared<State>();
  service->state_ = state;
  std::promise<std::string> started;
  auto ready = started.get_future();
  // started can be captured by reference because start stays in ready.get() until the thread has
  // set the value.
  state->thread = std::thread([state, address = service->address_, &started] {
    state->context = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default at registration, so
    // this push must come before the object is registered.
    g_main_context_push_thread_default(state->context);
    GError* error = nullptr;
    state->connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
    // Registering before requesting the name means that a client that sees the name owned also
    // finds the object there.
    g_dbus_connection_register_object(state->connection, "/org/freedesktop/Notifications",
                                      node->interfaces[0], &vtable, state.get(), nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(
        state->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (owned == nullptr) {
      // loop is still null here, which tells the destructor that there is only a thread to join
      // and no loop to quit.
      started.set_value(error != nullptr ? error->message : "RequestName failed");
      return;
    }
    g_variant_unref(owned);
    state->loop = g_main_loop_new(state->context, FALSE);
    started.set_value("");
    g_main_loop_run(state->loop);
    g_main_context_pop_thread_default(state->context);
  });
  if (auto error = ready.get(); !error.empty()) return std::unexpected(error);
  return service;
}

NotificationService::~NotificationService() {
  // The thread uses these objects until its loop ends, so the quit and the join must come before
  // the unrefs.
  if (state_) {
    if (state_->loop != nullptr) {
      g_main_context_invoke(
          state_->context,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          state_->loop);
    }
    if (state_->thread.joinable()) state_->thread.join();
    if (state_->connection != nullptr) g_object_unref(state_->connection);
    if (state_->loop != nullptr) g_main_loop_unref(state_->loop);
    if (state_->context != nullptr) g_main_context_unref(state_->context);
  }
  // daemon_ starts at -1, and kill with -1 would signal every process the user may signal. waitpid
  // reaps the child so that no zombie is left.
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
}

std::vector<Notified> NotificationService::notified() const {
  std::lock_guard lock(state_->mutex);
  return state_->notified;
}

void NotificationService::invoke_action(std::uint32_t id, const std::string& key) {
  // The null destination broadcasts the signal to its subscribers, and the flush below sends it
  // out before the method returns.
  g_dbus_connection_emit_signal(state_->connection, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", "ActionInvoked",
                                g_variant_new("(us)", id, key.c_str()), nullptr);
  g_dbus_connection_flush_sync(state_->connection, nullptr, nullptr);
}

}  // namespace kivo::e2e
