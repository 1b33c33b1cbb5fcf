/*
 * Starts a session bus from a configuration written into the given directory, then, when asked, a
 * keyring daemon that registers on it. Each process is spawned, recorded, and polled over D-Bus
 * until its well-known name has an owner, so a returned object is ready for clients. The
 * environment variables set between the two steps carry the bus address to the keyring, to this
 * process and to the command that looks secrets up. Destruction stops the recorded processes but
 * leaves those variables as they are.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ranges>
#include <thread>

// Handed to each spawned program, which therefore sees the variables as they stand at the moment
// it is spawned.
extern char** environ;

namespace kivo::e2e {

namespace {

using namespace std::chrono_literals;

// Takes the arguments by value because posix_spawnp wants mutable pointers: args points into these
// strings, which live until the call returns, and ends with a null pointer as argv must.
std::optional<pid_t> spawn(std::vector<std::string> argv, const posix_spawn_file_actions_t* files) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], files, nullptr, args.data(), environ) != 0) return std::nullopt;
  return pid;
}

// Whether `name` has an owner on the bus at `address` yet.
bool owned(const std::string& address, const char* name) {
  // A fresh connection for each question, not GLib's shared session one, so that the address asked
  // about is the one given, whatever the environment says.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  // While the daemon has not yet created its socket the connection fails; that counts as "not
  // yet", so the same poll covers a bus that is still starting.
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr);
  gboolean has = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &has);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return has != FALSE;
}

// Asks first and looks at the clock only after a refusal, so a name that is already there returns
// without a sleep. Otherwise it retries every 50 ms until 15 seconds have passed.
bool wait_for(const std::string& address, const char* name) {
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!owned(address, name)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace

std::expected<std::unique_ptr<PrivateBus>, std::string> PrivateBus::start(
    const std::filesystem::path& dir, Secrets secrets) {
  std::unique_ptr<PrivateBus> bus(new PrivateBus);
  std::filesystem::create_directories(dir / "run");
  std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
  const auto socket = dir / "bus";
  bus->address_ = "unix:path=" + socket.string();
  // No service directories: nothing is started on demand, the secret service only when asked.
  const auto config = dir / "bus.conf";
  // The stream is a temporary: it is flushed and closed at the end of the statement, before the
  // daemon is spawned and reads the file.
  std::ofstream(config)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>"
      << bus->address_
      << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
         "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
         "<allow own=\"*\"/></policy></busconfig>\n";
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto daemon =
      spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile"}, &quiet);
  if (!daemon) {
    posix_spawn_file_actions_destroy(&quiet);
    return std::unexpected("cannot start dbus-daemon");
  }
  // Recorded before the wait, so that if the wait fails, destroying `bus` on return also stops the
  // daemon. The keyring below follows the same order.
  bus->processes_.push_back(*daemon);
  if (!wait_for(bus->address_, "org.freedesktop.DBus")) {
    posix_spawn_file_actions_destroy(&quiet);
    return std::unexpected("the private bus did not start");
  }
  // Set only once the bus answers, so a bus that fails to start leaves the environment untouched,
  // and before the keyring is spawned, since it finds the bus through what it inherits.
  setenv("DBUS_SESSION_BUS_ADDRESS", bus->address_.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);

  if (secrets == Secrets::keyring) {
    // The login keyring is made and unlocked with the password it reads; the user's own
    // keyrings stay where they are, since XDG_DATA_HOME is the test's.
    const auto password = dir / "keyring-password";
    std::ofstream(password) << "llavero-de-prueba";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, password.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto keyring =
        spawn({"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"}, &files);
    posix_spawn_file_actions_destroy(&files);
    if (!keyring) {
      posix_spawn_file_actions_destroy(&quiet);
      return std::unexpected("cannot start gnome-keyring-daemon");
    }
    bus->processes_.push_back(*keyring);
    if (!wait_for(bus->address_, "org.freedesktop.secrets")) {
      posix_spawn_file_actions_destroy(&quiet);
      return std::unexpected("the secret service did not start");
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
  return bus;
}

PrivateBus::~PrivateBus() {
  // The last started goes first.
  for (const pid_t pid : std::ranges::reverse_view(processes_)) {
    kill(pid, SIGTERM);
    // Waits for each process to end before signalling the next, so the keyring is gone before its
    // bus is, and no zombie remains.
    waitpid(pid, nullptr, 0);
  }
}

// The command finds the bus through DBUS_SESSION_BUS_ADDRESS as `start` set it, not through
// address_. The attributes are alternating names and values, each passed in single quotes.
std::optional<std::string> PrivateBus::lookup(const std::vector<std::string>& attributes) const {
  std::string command = "secret-tool lookup";
  for (const auto& attribute : attributes) command += " '" + attribute + "'";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return std::nullopt;
  std::string text;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), out) != nullptr) {
    text += buffer.data();
  }
  // A non-zero exit, as when no secret matches, gives nothing, which keeps it distinct from a
  // secret that is empty.
  if (pclose(out) != 0) return std::nullopt;
  return text;
}

}  // namespace kivo::e2e
