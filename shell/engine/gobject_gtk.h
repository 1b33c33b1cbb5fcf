// How the GTK side holds GLib objects and signal handlers: a reference is a GRef, and every
// handler is connected through a Signals that disconnects it when its owner goes, so that no
// handler ever runs with data that is gone.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>
#include <vector>

namespace kivo::shell::engine {

// A strong reference to a GObject, released when it goes.
template <typename T>
class GRef {
 public:
  GRef() = default;
  // Adopts a reference that the caller owns (what a "new" or "transfer full" call returns).
  static GRef adopt(T* object) {
    GRef ref;
    ref.object_ = object;
    return ref;
  }
  // Takes a reference of its own.
  static GRef share(T* object) {
    if (object != nullptr) g_object_ref(object);
    return adopt(object);
  }
  // Adopts a floating reference (a new widget) as its own.
  static GRef sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return adopt(object);
  }

  GRef(const GRef& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GRef(GRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GRef() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (T* object = std::exchange(object_, nullptr)) g_object_unref(object);
  }

 private:
  T* object_ = nullptr;
};

// A weak reference to a GObject: it does not keep the object, and knows when it has gone.
template <typename T>
class GWeak {
 public:
  explicit GWeak(T* object) { g_weak_ref_init(&ref_, object); }
  ~GWeak() { g_weak_ref_clear(&ref_); }
  GWeak(const GWeak&) = delete;
  GWeak& operator=(const GWeak&) = delete;

  // A reference for as long as the caller needs it; empty once the object has gone.
  GRef<T> get() { return GRef<T>::adopt(static_cast<T*>(g_weak_ref_get(&ref_))); }

 private:
  GWeakRef ref_;
};

// The signal handlers of one owner. Each is disconnected when the owner goes (or at
// disconnect_all), unless its instance went first and took its handlers with it.
class Signals {
 public:
  Signals() = default;
  ~Signals() { disconnect_all(); }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // `data` must outlive the connection, which this object guarantees by outliving nothing it
  // points at: the owner connects with itself as data.
  void connect(gpointer instance, const char* signal, GCallback handler, gpointer data,
               GConnectFlags flags = GConnectFlags{}) {
    record(instance, g_signal_connect_data(instance, signal, handler, data, nullptr, flags));
  }

  // With data that the connection owns: a copy of `data`, deleted when the handler goes.
  template <typename Data>
  void connect_owning(gpointer instance, const char* signal, GCallback handler, Data data,
                      GConnectFlags flags = GConnectFlags{}) {
    record(instance, g_signal_connect_data(
                         instance, signal, handler, new Data(std::move(data)),
                         [](gpointer p, GClosure*) { delete static_cast<Data*>(p); }, flags));
  }

  void disconnect_all() {
    for (auto& connection : connections_) {
      if (auto instance = connection->instance.get()) {
        g_signal_handler_disconnect(instance.get(), connection->id);
      }
    }
    connections_.clear();
  }

 private:
  struct Connection {
    Connection(gpointer object, gulong handler) : instance(G_OBJECT(object)), id(handler) {}
    GWeak<GObject> instance;
    gulong id;
  };

  void record(gpointer instance, gulong id) {
    connections_.push_back(std::make_unique<Connection>(instance, id));
  }

  // Each in a place of its own: a weak reference must not move.
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace kivo::shell::engine
