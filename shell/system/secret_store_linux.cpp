// The Secret Service of the desktop session (GNOME Keyring, KWallet, KeePassXC…), through
// libsecret's asynchronous calls, answered from GLib's main loop, which wx runs.
#include <libsecret/secret.h>

#include <string_view>
#include <utility>

#include "shell/system/secret_store.h"

namespace kivo::shell::system {

namespace {

// An asynchronous call's answer function, with the store's cancellation: once the store has
// gone, a late answer finds the call cancelled and is dropped.
template <typename Answer>
struct Call {
  Answer answer;
  GHashTable* attributes = nullptr;
  std::string password;
  std::string label;
  SecretSchema* schema = nullptr;
  GCancellable* cancellable = nullptr;
  // Drops the call's own references, which start() took, so deleting the call is all the clean-up
  // a callback has to do.
  ~Call() {
    if (attributes != nullptr) g_hash_table_unref(attributes);
    if (schema != nullptr) secret_schema_unref(schema);
    if (cancellable != nullptr) g_object_unref(cancellable);
  }
};

// Any failure but our own cancellation, in the user's words; nothing once the store has gone.
std::optional<std::string> failure(GError* error) {
  // Matched before the error is freed. The error is consumed here, so a caller must not touch it
  // afterwards.
  const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  g_error_free(error);
  if (gone) return std::nullopt;
  return std::string(no_secret_store);
}

// Each operation hands a heap-allocated Call to libsecret as user data, and the last callback of
// the operation deletes it. The callbacks are static and use the Call alone, never the store,
// because they may run after the store has been destroyed.
class LibsecretStore final : public SecretStore {
 public:
  // The names and types declared here must match what attributes_of() and save() put in the
  // tables.
  explicit LibsecretStore(const std::string& application)
      : application_(application),
        schema_(secret_schema_new(
            (application + ".Password").c_str(), SECRET_SCHEMA_NONE, "application",
            SECRET_SCHEMA_ATTRIBUTE_STRING, "kind", SECRET_SCHEMA_ATTRIBUTE_STRING, "host",
            SECRET_SCHEMA_ATTRIBUTE_STRING, "port", SECRET_SCHEMA_ATTRIBUTE_INTEGER, "realm",
            SECRET_SCHEMA_ATTRIBUTE_STRING, "user", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)),
        cancellable_(g_cancellable_new()) {}
  // Cancelling comes first, while the store still has its reference. Calls under way keep their
  // own references to the cancellable and the schema, so both outlive the store until the last
  // callback has run.
  ~LibsecretStore() override {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    secret_schema_unref(schema_);
  }
  LibsecretStore(const LibsecretStore&) = delete;
  LibsecretStore& operator=(const LibsecretStore&) = delete;

  // The search leaves out the user, which the caller does not know yet: it comes back with the
  // secret, from the attributes of the item found.
  void find(const SecretKey& key, Found found) override {
    auto* call = start<Found>(key, std::move(found));
    secret_password_searchv(
        call->schema, call->attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS | SECRET_SEARCH_UNLOCK),
        call->cancellable, on_found, call);
  }

  // Works in two steps that share one Call: the clearing starts here, and on_cleared_for_save
  // starts the storing once it has finished. If the storing then fails, the earlier secret is
  // already gone.
  void save(const SecretKey& key, const Secret& secret, const std::string& label,
            Done done) override {
    auto* call = start<Done>(key, std::move(done));
    call->password = secret.password;
    call->label = label;
    // The user goes into the stored attributes only. With it in the lookup as well, a password
    // saved for "ana" would survive a later save for "luis" on the same key.
    g_hash_table_insert(call->attributes, g_strdup("user"), g_strdup(secret.user.c_str()));
    // Whatever the key held for another user goes first: one answer per site.
    auto* lookup = attributes_of(key);
    secret_password_clearv(call->schema, lookup, call->cancellable, on_cleared_for_save, call);
    g_hash_table_unref(lookup);
  }

  void forget(const SecretKey& key, Done done) override {
    auto* call = start<Done>(key, std::move(done));
    secret_password_clearv(call->schema, call->attributes, call->cancellable, on_forgotten, call);
  }

 private:
  GHashTable* attributes_of(const SecretKey& key) const {
    // The table frees its keys and values with g_free, so even the literal names must be inserted
    // as g_strdup copies.
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("application"), g_strdup(application_.c_str()));
    g_hash_table_insert(attributes, g_strdup("kind"), g_strdup(kind_name(key.kind)));
    g_hash_table_insert(attributes, g_strdup("host"), g_strdup(key.host.c_str()));
    // Attribute tables hold text even for an integer attribute, so port 8080 goes in as "8080".
    g_hash_table_insert(attributes, g_strdup("port"), g_strdup_printf("%d", key.port));
    g_hash_table_insert(attributes, g_strdup("realm"), g_strdup(key.realm.c_str()));
    return attributes;
  }

  // Returns an owning raw pointer, since it has to pass through a C callback's data argument; the
  // callback side must delete it exactly once.
  template <typename Answer>
  Call<Answer>* start(const SecretKey& key, Answer answer) const {
    auto* call = new Call<Answer>{.answer = std::move(answer)};
    call->attributes = attributes_of(key);
    call->schema = secret_schema_ref(schema_);
    call->cancellable = G_CANCELLABLE(g_object_ref(cancellable_));
    return call;
  }

  // Gives the first item that has a loaded secret, or nothing for an empty list. The texts are
  // copied, so the result does not depend on the items.
  static std::optional<Secret> first_secret(GList* items) {
    for (GList* item = items; item != nullptr; item = item->next) {
      auto* retrievable = SECRET_RETRIEVABLE(item->data);
      // Loaded with the search; an item still locked (its unlocking refused) holds none.
      SecretValue* value =
          SECRET_IS_ITEM(retrievable) ? secret_item_get_secret(SECRET_ITEM(retrievable)) : nullptr;
      if (value == nullptr) continue;
      Secret secret;
      // A value that is not text gives null here: the password stays empty, but the item still
      // counts as found.
      if (const gchar* text = secret_value_get_text(value)) secret.password = text;
      secret_value_unref(value);
      GHashTable* attributes = secret_retrievable_get_attributes(retrievable);
      // Copied before the table is released, as the pointer belongs to the table. Without the
      // attribute the user stays empty.
      if (const auto* user = static_cast<const gchar*>(g_hash_table_lookup(attributes, "user"))) {
        secret.user = user;
      }
      g_hash_table_unref(attributes);
      return secret;
    }
    return std::nullopt;
  }

  static void on_found(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call<Found>> call(static_cast<Call<Found>*>(data));
    GError* error = nullptr;
    GList* items = secret_password_search_finish(result, &error);
    // No match is not an error: the list is then empty and the answer is a success holding
    // nullopt.
    if (error != nullptr) {
      if (auto text = failure(error)) call->answer(std::unexpected(std::move(*text)));
      return;
    }
    auto secret = first_secret(items);
    g_list_free_full(items, g_object_unref);
    call->answer(std::move(secret));
  }

  // Ownership stays with the raw pointer on the way to on_stored, and a unique_ptr takes it only
  // on the failing path, where no further callback will come.
  static void on_cleared_for_save(GObject*, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<Call<Done>*>(data);
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    // The error decides, not the return value, which is also false when there was nothing to
    // remove, as on the first save for a key.
    if (error != nullptr) {
      std::unique_ptr<Call<Done>> done(call);
      if (auto text = failure(error)) call->answer(std::unexpected(std::move(*text)));
      return;
    }
    // From here the call belongs to on_stored and must not be deleted in this function.
    secret_password_storev(call->schema, call->attributes, SECRET_COLLECTION_DEFAULT,
                           call->label.c_str(), call->password.c_str(), call->cancellable,
                           on_stored, call);
  }

  static void on_stored(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call<Done>> call(static_cast<Call<Done>*>(data));
    GError* error = nullptr;
    if (!secret_password_store_finish(result, &error)) {
      // A refusal without an error object is answered directly, because failure() frees the error
      // it is given.
      if (error == nullptr) {
        call->answer(std::unexpected(std::string(no_secret_store)));
      } else if (auto text = failure(error)) {
        call->answer(std::unexpected(std::move(*text)));
      }
      return;
    }
    call->answer({});
  }

  // Forgetting a key that had no secret succeeds: the finish call then returns false but sets no
  // error.
  static void on_forgotten(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call<Done>> call(static_cast<Call<Done>*>(data));
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    if (error != nullptr) {
      if (auto text = failure(error)) call->answer(std::unexpected(std::move(*text)));
      return;
    }
    call->answer({});
  }

  std::string application_;
  SecretSchema* schema_;
  // Shared by all calls of this store, so cancelling it stops every one of them; that is done only
  // in the destructor.
  GCancellable* cancellable_;
};

}  // namespace

std::unique_ptr<SecretStore> SecretStore::open(const std::string& application) {
  return std::make_unique<LibsecretStore>(application);
}

}  // namespace kivo::shell::system
