// The main window when its page fails or cannot run script: what our error page says, the
// program's server change and reload reaching their goal on a stuck or script-less page, a
// crashed page that comes back, a server that never answers, an outage, a redirect loop, a page
// over its memory limit, and the history after a server change made over the error page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "desktop_tools.h"
#include "fixture.h"
#include "program_fixture.h"
#include "shell/testing/testing.h"

namespace kivo::e2e {
namespace {

using shell::testing::activate_own_item;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

// A stand-in whose pages can hang their script forever or forbid script altogether.
HttpServer difficult_installation() {
  return HttpServer([](const HttpRequest& request) {
    if (request.path == "/bucle") {
      // Busy for good once it has been drawn.
      return html(
          "<!doctype html><title>bucle</title><p>ocupada</p>"
          "<script>setTimeout(() => { for (;;) {} }, 300);</script>");
    }
    if (request.path == "/sandbox") {
      return html("<!doctype html><title>sin scripts</title><p>sandbox</p>",
                  {{"Content-Security-Policy", "sandbox"}});
    }
    return html("<!doctype html><title>otra</title><p id=\"ruta\">" + request.path + "</p>");
  });
}

// Moves the main window through the settings window, as a user would.
void change_server(shell::App& app, const std::string& address) {
  ASSERT_TRUE(activate_own_item(app, "main", "change"));
  ASSERT_TRUE(wait_until([&] { return app.window("settings") != nullptr; }, 5s));
  ASSERT_TRUE(connection_page_ready(app, "settings"));
  type_address(app, "settings", address);
  click(app, "settings", "conectar");
}

class StuckPageTest : public ProgramTest {
 protected:
  // Recargar, then a server change through the settings window, on a page at `stuck`.
  void reload_and_move_away_from(const std::string& stuck);
};

void StuckPageTest::reload_and_move_away_from(const std::string& stuck) {
  auto server = difficult_installation();
  store(server.origin() + stuck);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_until([&] { return server.count(stuck) == 1; }, 20s));
    shell::testing::pump_for(shell::testing::scaled(800ms));  // the loop has begun

    ASSERT_TRUE(activate_own_item(app, "main", "reload"));
    EXPECT_TRUE(wait_until([&] { return server.count(stuck) == 2; }, 20s))
        << "Recargar did not reach the server";

    const std::string next = server.origin() + "/siguiente";
    change_server(app, next);
    EXPECT_TRUE(wait_for_page(app, "main", next, 30s)) << "the main window stayed where it was";
    EXPECT_EQ(server.count("/siguiente"), 1u);
    EXPECT_TRUE(wait_until([&] { return app.window("settings") == nullptr; }, 10s));
  });
}

TEST_F(StuckPageTest, ServerChangeAndReloadReachAPageStuckInAScriptLoop) {
  reload_and_move_away_from("/bucle");
}

TEST_F(StuckPageTest, ServerChangeAndReloadReachAPageWhosePolicyForbidsScript) {
  reload_and_move_away_from("/sandbox");
}

TEST_F(ProgramTest, OurPageSaysWhatWentWrongAndWhere) {
  // A plain HTTP server reached through https://, as a stored address with the https the
  // address rules add; then a port where nothing listens.
  auto server = difficult_installation();
  const std::string plain_as_https = "https://127.0.0.1:" + std::to_string(server.port());
  const std::string tried = plain_as_https + "/";  // as the URL parser serialises it
  store(plain_as_https);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_js(app, "main", "return document.title === 'El servidor no usa HTTPS'", 20s))
        << js(app, "main", "return document.title");
    const auto page =
        js(app, "main",
           "return [document.querySelector('h1').textContent,"
           "  document.querySelector('.address').textContent,"
           "  document.body.textContent.includes('http://'),"
           "  document.body.textContent.includes('KIVO › Cambiar servidor…'),"
           "  document.getElementById('reintentar').getAttribute('href')"
           "    .startsWith('kivo-error:reintentar/'),"
           "  getComputedStyle(document.body).backgroundColor,"
           "  getComputedStyle(document.getElementById('reintentar')).backgroundColor,"
           "  document.fonts.check('12px Archivo'),"
           "  typeof window.__KIVO_SHELL__, typeof window.webkit?.messageHandlers]");
    EXPECT_EQ(page, "[\"El servidor no usa HTTPS.\",\"" + tried +
                        "\",true,true,true,\"rgb(17, 16, 20)\",\"rgb(255, 107, 61)\",true,"
                        "\"undefined\",\"undefined\"]");
    // The address stays the server's, so history and a reload point there.
    EXPECT_EQ(shell::testing::current_url(app, "main"), tried);
    keep_screenshot(app, "main", "error-not-https.png", {1280, 820});
  });
}

TEST_F(ProgramTest, ACrashedPageShowsOurPageAndComesBackWithReintentar) {
  StandIn installation;
  const std::string stored = installation.url("/inicio");
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_for_page(app, "main", stored, 20s));
    const auto processes = web_processes();
    ASSERT_FALSE(processes.empty());
    for (const pid_t pid : processes) kill(pid, SIGKILL);

    ASSERT_TRUE(
        wait_js(app, "main", "return document.title === 'La página dejó de funcionar'", 20s))
        << js(app, "main", "return document.title");
    EXPECT_EQ(installation.count("/inicio"), 1u);
    // Reintentar, with the keyboard: the page's first link.
    const auto window = shell::testing::x11_window(app, "main");
    ASSERT_TRUE(window);
    ASSERT_EQ(std::system(
                  ("xdotool windowfocus --sync " + std::to_string(*window) + " key Tab key Return")
                      .c_str()),
              0);
    EXPECT_TRUE(wait_until([&] { return installation.count("/inicio") == 2; }, 20s));
    EXPECT_TRUE(
        wait_js(app, "main", "return document.getElementById('ruta')?.textContent === '/inicio'"));
  });
}

// A stand-in that accepts connections and never answers them (an overloaded server, a proxy whose
// backend hangs), resets each one once the client has spoken (a proxy restarting, a server
// dropping connections), or answers with the page's beginning at once and with its end only
// after longer than the response deadline (a report that takes its time).
class SilentServer {
 public:
  enum class Manner { hold, reset, slow_body };
  static constexpr auto slow_body_delay = 40s;
  explicit SilentServer(Manner manner = Manner::hold) : manner_(manner) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] {
      while (!stopping_) {
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        std::lock_guard lock(mutex_);
        if (manner_ == Manner::reset) {
          reset_after_first_bytes(client);
        } else {
          if (manner_ == Manner::slow_body) {
            read_first_bytes(client);
            send_text(client, beginning_of_slow_page());
          }
          held_.push_back(client);
        }
        if (manner_ == Manner::slow_body) {
          bodies_due_.push_back(std::chrono::steady_clock::now() + slow_body_delay);
        }
      }
    });
    if (manner_ == Manner::slow_body) {
      finisher_ = std::thread([this] {
        for (std::size_t sent = 0; !stopping_;) {
          std::this_thread::sleep_for(50ms);
          std::lock_guard lock(mutex_);
          for (; sent < bodies_due_.size() && bodies_due_[sent] <= std::chrono::steady_clock::now();
               ++sent) {
            send_text(held_[sent], slow_page_end);
          }
        }
      });
    }
  }
  ~SilentServer() {
    stopping_ = true;
    acceptor_.join();
    if (finisher_.joinable()) finisher_.join();
    for (const int client : held_) close(client);
    close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string url(std::string_view path, std::string_view scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  int connections() const { return connections_; }

 private:
  static constexpr std::string_view slow_page_end = "<p id=\"fin\">por fin</p>";

  // The engine takes a response only with its first 512 bytes (or all of it), so the beginning
  // is longer than that.
  static std::string beginning_of_slow_page() {
    const std::string beginning =
        "<!doctype html><title>lenta</title><p>Preparando el informe…</p><!--" +
        std::string(600, ' ') + "-->";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(beginning.size() + slow_page_end.size()) +
           "\r\nConnection: close\r\n\r\n" + beginning;
  }

  // What the client says first: a request, or a TLS hello.
  static void read_first_bytes(int client) {
    pollfd wait{client, POLLIN, 0};
    char bytes[4096];
    if (poll(&wait, 1, 2000) > 0) (void)recv(client, bytes, sizeof bytes, 0);
  }

  static void send_text(int client, std::string_view text) {
    (void)send(client, text.data(), text.size(), MSG_NOSIGNAL);
  }

  static void reset_after_first_bytes(int client) {
    read_first_bytes(client);
    const linger now{.l_onoff = 1, .l_linger = 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(client);
  }

  Manner manner_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<int> held_;
  std::vector<std::chrono::steady_clock::time_point> bodies_due_;
  std::thread acceptor_;
  std::thread finisher_;
};

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(probe);
  EXPECT_TRUE(bound);
  return ntohs(address.sin_port);
}

HttpResponse page_naming(const HttpRequest& request) {
  return html("<!doctype html><meta charset=\"utf-8\"><title>" + request.path + "</title><p>" +
              request.path + "</p>");
}

TEST_F(ProgramTest, AServerThatNeverAnswersShowsTheTimedOutPageAndTriesAgain) {
  SilentServer silent;
  const std::string stored = silent.url("/inicio");
  store(stored);
  run_program([&](shell::App& app) {
    // The response deadline (30 s) is the only thing that can show this page.
    ASSERT_TRUE(
        wait_js(app, "main", "return document.title === 'El servidor tarda demasiado'", 60s))
        << js(app, "main", "return document.title");
    EXPECT_EQ(js(app, "main", "return document.querySelector('.address').textContent"),
              "\"" + stored + "\"");
    keep_screenshot(app, "main", "error-timed-out.png", {1280, 820});
    const int before = silent.connections();
    EXPECT_TRUE(wait_until([&] { return silent.connections() > before; }, 20s))
        << "no new attempt after the timed-out page";
  });
}

TEST_F(ProgramTest, APageWhoseAnswerHasBegunIsGivenLongerThanTheResponseDeadline) {
  SilentServer slow(SilentServer::Manner::slow_body);
  store(slow.url("/informe"));
  run_program([&](shell::App& app) {
    EXPECT_TRUE(wait_js(app, "main",
                        "return document.readyState === 'complete' && "
                        "document.getElementById('fin') !== null",
                        70s))
        << js(app, "main", "return document.title + ': ' + document.body.innerText");
    EXPECT_EQ(slow.connections(), 1) << "the load was given up and tried again";
  });
}

TEST_F(ProgramTest, AHandshakeResetByTheServerIsAConnectionFailureAndIsTriedAgain) {
  SilentServer dropping(SilentServer::Manner::reset);
  store(dropping.url("/inicio", "https"));
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_js(app, "main",
                        "return document.title === 'Se cortó la conexión con el servidor'", 30s))
        << js(app, "main", "return document.body.innerText");
    EXPECT_EQ(js(app, "main", "return document.body.innerText.includes('http://')"), "false");
    const int before = dropping.connections();
    EXPECT_TRUE(wait_until([&] { return dropping.connections() > before; }, 20s))
        << "no new attempt after the reset";
  });
}

// How long the server stays away: the real case is 90 s and more; KIVO_E2E_OUTAGE_SECONDS sets
// it, and the default keeps the test short.
std::chrono::seconds outage() {
  const char* set = std::getenv("KIVO_E2E_OUTAGE_SECONDS");
  return std::chrono::seconds(set != nullptr ? std::atoi(set) : 16);
}

TEST_F(ProgramTest, AServerBackAfterAnOutageIsShownBeforeItsNextAttemptIsDue) {
  const int port = free_port();
  const std::string stored = "http://127.0.0.1:" + std::to_string(port) + "/inicio";
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_js(app, "main",
                        "return document.title === 'No se puede conectar con el servidor'", 30s))
        << js(app, "main", "return document.title");
    shell::testing::pump_for(outage());
    HttpServer back(page_naming, "127.0.0.1", port);
    const auto back_at = std::chrono::steady_clock::now();
    // Attempts back off to 32 and 60 s apart; probes between them find the server within seconds.
    // The wait below ends well before the next attempt after a 16 s outage (at 30 s) is due.
    // Our page stands at the same address: the installation's own page has its path as title.
    ASSERT_TRUE(wait_js(app, "main", "return document.title === '/inicio'", 10s))
        << js(app, "main", "return document.title");
    const auto shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - back_at);
    RecordProperty("shown_ms_after_the_server_came_back", static_cast<int>(shown_after.count()));
    // The probes were bare connections: one page load in all.
    EXPECT_EQ(back.count("/inicio"), 1u);
  });
}

TEST_F(ProgramTest, ARedirectLoopIsShownInSpanishAndEveryAttemptStartsWhereTheLoadDid) {
  // Every address sends the page on to a new one, as a sign-in that appends a parameter would.
  std::atomic<int> hop{0};
  HttpServer loop([&](const HttpRequest&) {
    return HttpResponse{
        .status = 302,
        .headers = {{"Location", "/bucle?n=" + std::to_string(hop++)}},
        .body = "",
    };
  });
  const std::string stored = loop.origin() + "/inicio";
  store(stored);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(
        wait_js(app, "main", "return document.title === 'El servidor redirige sin fin'", 30s))
        << js(app, "main", "return document.body.innerText");
    const auto text = js(app, "main", "return document.body.innerText");
    EXPECT_FALSE(std::regex_search(
        text, std::regex("load|cannot|follow|redirection|error", std::regex::icase)))
        << text;
    EXPECT_EQ(js(app, "main", "return document.querySelector('.address').textContent"),
              "\"" + stored + "\"");
    EXPECT_NE(text.find("Falló en " + loop.origin() + "/bucle?n="), std::string::npos) << text;
    keep_screenshot(app, "main", "error-redirect-loop.png", {1280, 820});

    // The first load and three attempts, 2, 4 and 8 s apart; then nothing for a while, as the
    // next one waits 16 s.
    ASSERT_TRUE(wait_until([&] { return loop.count("/inicio") == 4; }, 45s))
        << loop.count("/inicio");
    shell::testing::pump_for(8s);
    EXPECT_EQ(loop.count("/inicio"), 4u) << "the attempts do not back off";

    // Each attempt began at /inicio: no address of the loop was ever asked twice.
    std::set<std::string> hops;
    for (const auto& request : loop.requests()) {
      if (request.path == "/inicio") continue;
      EXPECT_TRUE(hops.insert(request.path).second) << request.path << " asked again";
    }
  });
}

TEST_F(ProgramTest, APageOverItsMemoryLimitShowsThatItStoppedWorking) {
  HttpServer installation([](const HttpRequest& request) {
    if (request.path != "/memoria") return page_naming(request);
    return html(
        "<!doctype html><meta charset=\"utf-8\"><title>memoria</title><script>"
        "const kept = [];"
        "setInterval(() => { kept.push(new Uint8Array(16 << 20).fill(7)); }, 100);"
        "</script>");
  });
  // A small limit, so that the page is ended without taking the machine's memory.
  setenv("KIVO_TEST_PAGE_MEMORY_LIMIT_MB", "300", 1);
  store(installation.origin() + "/memoria");
  run_program([&](shell::App& app) {
    EXPECT_TRUE(
        wait_js(app, "main", "return document.title === 'La página dejó de funcionar'", 60s))
        << js(app, "main", "return document.title");
  });
  unsetenv("KIVO_TEST_PAGE_MEMORY_LIMIT_MB");
}

TEST_F(ProgramTest, BackAfterAServerChangeMadeOverTheErrorPageNeverReachesTheOldServer) {
  const int old_port = free_port();
  const std::string old_address = "http://127.0.0.1:" + std::to_string(old_port) + "/viejo";
  StandIn next;
  const std::string next_address = next.url("/nuevo");
  store(old_address);
  run_program([&](shell::App& app) {
    ASSERT_TRUE(wait_js(app, "main",
                        "return document.title === 'No se puede conectar con el servidor'", 30s));
    // A few automatic attempts (2 and 4 s apart) come and go: none is a history entry.
    shell::testing::pump_for(7s);
    EXPECT_EQ(js(app, "main", "return history.length"), "1");

    change_server(app, next_address);
    ASSERT_TRUE(wait_for_page(app, "main", next_address, 30s));
    EXPECT_EQ(js(app, "main", "return history.length"), "1");

    // The old server is back, and the user goes back with the keyboard: nothing happens.
    HttpServer old_server(page_naming, "127.0.0.1", old_port);
    const auto window = shell::testing::x11_window(app, "main");
    ASSERT_TRUE(window);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(*window) +
                           " key --clearmodifiers alt+Left")
                              .c_str()),
              0);
    shell::testing::pump_for(4s);
    EXPECT_EQ(old_server.count("/viejo"), 0u);
    EXPECT_EQ(shell::testing::current_url(app, "main"), next_address);
  });
}

}  // namespace
}  // namespace kivo::e2e
