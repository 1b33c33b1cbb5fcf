// Notifications through org.freedesktop.Notifications on the session bus, asynchronously so that
// a slow or missing service never holds the windows.
#include <gio/gio.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "shell/wx/desktop_notifier.h"

namespace kivo::shell::wx {

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* object_path = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";
constexpr int call_timeout_ms = 5000;
// The action that a click on the notification itself sends.
constexpr const char* default_action = "default";
constexpr const char* button_action = "abrir";

struct Queued {
  DesktopNotification notification;
  std::function<void()> unreachable;
};

// The notifier's state, which the bus's answers reach only while the notifier lives.
struct State {
  // Cancelling ends the pending calls with an error; their callbacks still run, free their data
  // and find the state gone. The signal subscriptions hold a raw pointer to this state, so they
  // must be removed here.
  ~State() {
    g_cancellable_cancel(cancellable);
    if (bus != nullptr) {
      g_dbus_connection_signal_unsubscribe(bus, action_signal);
      g_dbus_connection_signal_unsubscribe(bus, closed_signal);
      g_object_unref(bus);
    }
    g_object_unref(cancellable);
  }

  std::string app_name;
  std::string icon;
  GCancellable* cancellable = g_cancellable_new();
  // Goes from unknown to connecting, then to ready or missing, and stays there: after a failed
  // connection each later notification goes straight to its `unreachable`.
  enum class Bus { unknown, connecting, ready, missing } bus_state = Bus::unknown;
  GDBusConnection* bus = nullptr;
  guint action_signal = 0;
  guint closed_signal = 0;
  bool asking_capabilities = false;
  // Unset means not known yet, which holds the queue back; an empty list is an answer, from a
  // service that offers nothing extra.
  std::optional<std::vector<std::string>> capabilities;
  std::vector<Queued> queue;
  std::map<guint32, std::function<void()>> actions;
};

using Weak = std::weak_ptr<State>;

// Runs `job` from the main loop, after the caller has returned, if the notifier still lives.
void later(Weak state, std::function<void()> job) {
  using Job = std::pair<Weak, std::function<void()>>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto& [owner, run] = *static_cast<Job*>(data);
        if (owner.lock()) run();
        return G_SOURCE_REMOVE;
      },
      new Job(std::move(state), std::move(job)),
      [](gpointer data) { delete static_cast<Job*>(data); });
}

void pump(const std::shared_ptr<State>& state);

// The answer's callback data: the state while it lives, and what the answer is for.
template <typename Extra = std::monostate>
struct Reply {
  // Weak, so that a pending call does not keep the notifier's state alive; each callback locks it
  // and drops the answer when that fails.
  Weak state;
  Extra extra = {};
};

bool has_capability(const State& state, std::string_view name) {
  return state.capabilities &&
         std::ranges::find(*state.capabilities, name) != state.capabilities->end();
}

void fail_queue(const std::shared_ptr<State>& state) {
  // The queue is emptied first and the callbacks run from the main loop, since this can be reached
  // from inside show(), when the bus is already missing.
  for (auto& queued : std::exchange(state->queue, {})) {
    if (queued.unreachable) later(state, std::move(queued.unreachable));
  }
}

void on_action_invoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
  guint32 id = 0;
  const gchar* key = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &key);
  auto& state = *static_cast<State*>(data);
  // `key` is not looked at, as the button and the notification itself lead to the same action. An
  // id without an entry, such as one from another application, is ignored.
  const auto found = state.actions.find(id);
  if (found == state.actions.end()) return;
  // A copy: the action may show another notification, which changes the map.
  auto action = found->second;
  if (action) action();
}

void on_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
  guint32 id = 0;
  guint32 reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  static_cast<State*>(data)->actions.erase(id);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reply<>> reply(static_cast<Reply<>*>(data));
  // A successful finish hands over a reference: it goes to the state, which releases it in its
  // destructor, or is dropped here when the notifier has gone.
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  auto state = reply->state.lock();
  if (!state) {
    if (bus != nullptr) g_object_unref(bus);
    return;
  }
  if (bus == nullptr) {
    state->bus_state = State::Bus::missing;
    fail_queue(state);
    return;
  }
  // Notifications are not worth ending the application for when the bus goes away.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  state->bus = bus;
  state->bus_state = State::Bus::ready;
  // Both signals are subscribed before pump() can send anything, so that the first notification's
  // click and closing are heard too.
  state->action_signal = g_dbus_connection_signal_subscribe(
      bus, service, interface, "ActionInvoked", object_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_action_invoked, state.get(), nullptr);
  state->closed_signal = g_dbus_connection_signal_subscribe(
      bus, service, interface, "NotificationClosed", object_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_closed, state.get(), nullptr);
  pump(state);
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reply<>> reply(static_cast<Reply<>*>(data));
  // Finished before the state is looked at, because the answer has to be freed even when the
  // notifier has gone.
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  auto state = reply->state.lock();
  if (!state) {
    if (answer != nullptr) g_variant_unref(answer);
    return;
  }
  // Cleared on failure too; otherwise no later show() would ask again and its notification would
  // stay queued.
  state->asking_capabilities = false;
  if (answer == nullptr) {
    // No service now; the next notification asks again, as one may have started meanwhile.
    fail_queue(state);
    return;
  }
  GVariantIter* iter = nullptr;
  const gchar* capability = nullptr;
  std::vector<std::string> capabilities;
  // The "&s" strings point into `answer`, so they are copied before it is released.
  g_variant_get(answer, "(as)", &iter);
  while (g_variant_iter_next(iter, "&s", &capability)) capabilities.emplace_back(capability);
  g_variant_iter_free(iter);
  g_variant_unref(answer);
  state->capabilities = std::move(capabilities);
  pump(state);
}

struct Sent {
  std::function<void()> on_action;
  std::function<void()> unreachable;
};

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reply<Sent>> reply(static_cast<Reply<Sent>*>(data));
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  auto state = reply->state.lock();
  if (answer == nullptr) {
    // Called directly, unlike in fail_queue: this already runs from the main loop, after show()
    // has returned.
    if (state && reply->extra.unreachable) reply->extra.unreachable();
    return;
  }
  guint32 id = 0;
  g_variant_get(answer, "(u)", &id);
  g_variant_unref(answer);
  // Only the reply tells the id, so the action can be filed no earlier; on_closed drops it.
  if (state && reply->extra.on_action) state->actions[id] = std::move(reply->extra.on_action);
}

std::string text_for(const State& state, const std::string& text) {
  // A service with body-markup reads the body as markup, so "a < b" has to go out escaped; one
  // without it would show the escape literally.
  if (!has_capability(state, "body-markup")) return text;
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

void send(const std::shared_ptr<State>& state, Queued queued) {
  auto& n = queued.notification;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // Actions go as pairs of key and label: a label "Ver" gives default, Ver, abrir, Ver. An empty
  // one gives only default with an empty label, so a click works but no button is asked for.
  if (n.on_action && has_capability(*state, "actions")) {
    g_variant_builder_add(&actions, "s", default_action);
    g_variant_builder_add(&actions, "s", n.action_label.c_str());
    if (!n.action_label.empty()) {
      g_variant_builder_add(&actions, "s", button_action);
      g_variant_builder_add(&actions, "s", n.action_label.c_str());
    }
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(state->icon.c_str()));
  // The 0 replaces no earlier notification and the -1 leaves the display time to the service.
  // g_variant_new copies the strings and uses up both builders, so neither needs clearing.
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", state->app_name.c_str(), 0u, state->icon.c_str(),
                    n.title.c_str(), text_for(*state, n.body).c_str(), &actions, &hints, -1);
  g_dbus_connection_call(
      state->bus, service, object_path, interface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, state->cancellable, on_notified,
      new Reply<Sent>{state, {std::move(n.on_action), std::move(queued.unreachable)}});
}

// Takes the next step that is possible now. For the first notification it runs three times: from
// show() it connects, from on_bus it asks for the capabilities, and from on_capabilities it sends
// the queue. Notifications shown in between only join the queue.
void pump(const std::shared_ptr<State>& state) {
  switch (state->bus_state) {
    case State::Bus::unknown:
      state->bus_state = State::Bus::connecting;
      g_bus_get(G_BUS_TYPE_SESSION, state->cancellable, on_bus, new Reply<>{state});
      return;
    case State::Bus::connecting:
      return;
    case State::Bus::missing:
      fail_queue(state);
      return;
    case State::Bus::ready:
      break;
  }
  if (!state->capabilities) {
    if (!state->asking_capabilities) {
      state->asking_capabilities = true;
      g_dbus_connection_call(state->bus, service, object_path, interface, "GetCapabilities",
                             nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                             call_timeout_ms, state->cancellable, on_capabilities,
                             new Reply<>{state});
    }
    return;
  }
  for (auto& queued : std::exchange(state->queue, {})) send(state, std::move(queued));
}

class DbusNotifier final : public DesktopNotifier {
 public:
  explicit DbusNotifier(const PackageInfo& package) : state_(std::make_shared<State>()) {
    state_->app_name = package.name;
    state_->icon = package.identifier;
  }

  void show(DesktopNotification notification, std::function<void()> unreachable) override {
    state_->queue.push_back({std::move(notification), std::move(unreachable)});
    pump(state_);
  }

 private:
  // The only lasting shared reference to the state: when the notifier goes, the weak ones in
  // pending calls and jobs expire.
  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> DesktopNotifier::create(const PackageInfo& package) {
  // Nothing touches the bus until the first show().
  return std::make_unique<DbusNotifier>(package);
}

}  // namespace kivo::shell::wx
