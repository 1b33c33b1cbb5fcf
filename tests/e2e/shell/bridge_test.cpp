// Page calls: only connection windows get the bridge; every call is checked before it runs, runs
// on the main thread one at a time, and settles the page's promise with a reply or a rejection.
#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"
#include "http_server.h"

namespace kivo::e2e {
namespace {

using shell::testing::pump_for;
using shell::testing::run_app;

// The program's side: "echo" replies with its text, "fail" rejects, anything else is unknown.
struct RecordingProgram {
  // Commands in the order they arrive, noted before the answer is chosen, so unknown ones appear
  // too. "slow" adds two marks of its own around its nested loop.
  std::vector<std::string> calls;
  // Taken when the object is made, so the object must be created on the thread that will run the
  // loop.
  std::thread::id main_thread = std::this_thread::get_id();
  // Set once and not cleared, so one call on another thread is enough to fail the check.
  bool off_main_thread = false;

  shell::Builder builder() {
    shell::Builder builder;
    // The lambda keeps a pointer to this object, which therefore has to outlive run_app; the tests
    // declare it before that call.
    builder.page_calls = [this](shell::App&, std::string_view command,
                                const shell::Json& args) -> std::optional<shell::Answer> {
      calls.emplace_back(command);
      if (std::this_thread::get_id() != main_thread) off_main_thread = true;
      if (command == "echo") return shell::Answer::reply(args.value("text", ""));
      if (command == "fail") return shell::Answer::reject("No se pudo guardar: \"x\"");
      if (command == "slow") {
        calls.emplace_back("slow:pumping");
        pump_for(400ms);  // a nested loop, as a modal wait would run
        calls.emplace_back("slow:end");
        return shell::Answer::reply(nullptr);
      }
      // No answer means "not a command of mine"; the page's promise is then rejected with the
      // shell's unknown-command message.
      return std::nullopt;
    };
    return builder;
  }
};

TEST(Bridge, TheMainWindowGetsNoLabelAndNoHandler) {
  HttpServer server(
      [](const HttpRequest&) { return html("<!doctype html><title>instalación</title>"); });
  auto site = standard_site();
  RecordingProgram program;
  // Results are collected in variables outside the body and compared once the loop has ended,
  // because a failed ASSERT inside the lambda leaves just the lambda.
  std::string seen, attempt;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    // `typeof` and the optional chaining turn anything absent into "undefined", so this line
    // reports the absence without throwing.
    seen = js(app, "main",
              "return [typeof window.__KIVO_SHELL__, typeof window.webkit?.messageHandlers?.kivo]");
    // Here the chain is not optional: with no handler the property access throws, and the catch
    // turns that into the expected answer.
    attempt = js(app, "main", R"(
      try {
        window.webkit.messageHandlers.kivo.postMessage(
            JSON.stringify({id: 1, cmd: 'echo', args: {text: 'x'}}));
        return 'sent';
      } catch (e) { return 'no handler'; })");
    // A call that did get through needs time to reach the program; without this the empty list
    // below would prove little.
    pump_for(300ms);
  });
  ASSERT_TRUE(status) << status.error();
  // js hands back the script's result as JSON text, which is why expected strings carry their own
  // quotes.
  EXPECT_EQ(seen, R"(["undefined","undefined"])");
  EXPECT_EQ(attempt, "\"no handler\"");
  EXPECT_TRUE(program.calls.empty());
}

TEST(Bridge, AConnectionPageKnowsItsLabelFromTheStartAndCannotChangeIt) {
  auto site = standard_site();
  std::map<std::string, std::string> seen;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("settings")));
    ASSERT_TRUE(wait_js(app, "settings", "return window.appLoaded === true"));
    seen["head"] = js(app, "settings", "return window.labelInHead");
    // Assignment, a write to the inner object, deletion and redefinition are tried in turn. The
    // first stands outside a `try` because sloppy-mode code silently ignores a write to a
    // read-only property, whereas defineProperty throws on a property that cannot be configured.
    seen["tampered"] = js(app, "settings", R"(
      window.__KIVO_SHELL__ = {label: 'main'};
      try { window.__KIVO_SHELL__.label = 'main'; } catch (e) {}
      try { delete window.__KIVO_SHELL__; } catch (e) {}
      try { Object.defineProperty(window, '__KIVO_SHELL__', {value: {label: 'main'}}); } catch (e) {}
      return window.__KIVO_SHELL__.label;)");
    // Each flag stops a different change: not writable blocks assignment, not configurable blocks
    // deletion and redefinition, and freezing protects the label inside the object.
    seen["frozen"] = js(app, "settings", R"(
      const d = Object.getOwnPropertyDescriptor(window, '__KIVO_SHELL__');
      return [d.writable, d.configurable, Object.isFrozen(window.__KIVO_SHELL__)];)");
    // Only the top frame gets it.
    seen["frame"] = js(app, "settings", R"(
      const frame = document.createElement('iframe');
      frame.src = '/frame.html';
      document.body.append(frame);
      await new Promise(resolve => frame.onload = resolve);
      return typeof frame.contentWindow.__KIVO_SHELL__;)");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(seen["head"], "\"settings\"");
  EXPECT_EQ(seen["tampered"], "\"settings\"");
  EXPECT_EQ(seen["frozen"], "[false,false,true]");
  EXPECT_EQ(seen["frame"], "\"undefined\"");
}

TEST(Bridge, ProgramCommandsRoundTripAsPlainValues) {
  auto site = standard_site();
  RecordingProgram program;
  std::map<std::string, std::string> seen;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    // A window outside the grant may still call the program's commands from a local page.
    for (const char* label : {"onboarding", "other"}) {
      ASSERT_TRUE(app.create_window(packaged_window(label)));
      ASSERT_TRUE(wait_js(app, label, "return window.appLoaded === true"));
    }
    // Follow the backslashes: four in this C++ literal are two in the script, one in the
    // JavaScript string, and two again in the JSON text compared below. The closing script tag
    // checks that markup passes through unchanged.
    seen["reply"] = js(app, "onboarding",
                       "return await invoke('echo', {text: 'Ñandú \"citado\" \\\\ </script>'})");
    seen["other"] = js(app, "other", "return await invoke('echo', {text: 'otra'})");
    const char* rejection = R"(
      try { await invoke('%s'); return 'resolved'; }
      catch (e) { return [typeof e, e]; })";
    // The template is a printf format whose %s takes the command's name; the filled script fits
    // well within 256 bytes, and a longer one would be cut short by snprintf.
    char script[256];
    std::snprintf(script, sizeof script, rejection, "fail");
    seen["fail"] = js(app, "onboarding", script);
    // Differs from a known command in its capital letter alone, so it shows that names are matched
    // exactly.
    std::snprintf(script, sizeof script, rejection, "Echo");
    seen["unknown"] = js(app, "onboarding", script);
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(seen["reply"], R"("Ñandú \"citado\" \\ </script>")");
  EXPECT_EQ(seen["other"], "\"otra\"");
  EXPECT_EQ(seen["fail"], R"(["string","No se pudo guardar: \"x\""])");
  EXPECT_EQ(seen["unknown"],
            shell::Json({"string", shell::unknown_command_message("Echo")}).dump());
  // "Echo" is listed although it was rejected: the program was asked and declined it. This differs
  // from refused shell operations, which leave the list empty.
  EXPECT_EQ(program.calls, (std::vector<std::string>{"echo", "echo", "fail", "Echo"}));
  EXPECT_FALSE(program.off_main_thread);
}

TEST(Bridge, ShellOperationsAnswerWithinTheGrantAndRefusalsRunNothing) {
  auto site = standard_site();
  RecordingProgram program;
  std::map<std::string, std::string> seen;
  std::string title_after;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    for (const char* label : {"onboarding", "other"}) {
      ASSERT_TRUE(app.create_window(packaged_window(label)));
      ASSERT_TRUE(wait_js(app, label, "return window.appLoaded === true"));
    }
    // Tags each outcome, so a reply and a rejection carrying the same text stay distinguishable: a
    // granted version call gives ["reply","4.3.0"].
    auto call = [&](const char* label, const std::string& invocation) {
      return js(app, label,
                "try { return ['reply', await " + invocation +
                    "]; } catch (e) { return ['rejection', e]; }");
    };
    seen["version"] = call("onboarding", "invoke('app.version')");
    seen["size"] = call("onboarding", "invoke('window.inner_size')");
    seen["list"] = call("onboarding", "invoke('window.list')");
    // The parts join to a/b/../c, where ".." cancels "b" and leaves a/c.
    seen["join"] = call("onboarding", "invoke('path.join', {paths: ['a', 'b', '../c']})");
    // Refused even for the window that has the grant. The title read at the end shows that the
    // refusal also had no effect.
    seen["set_title"] = call("onboarding", "invoke('window.set_title', {title: 'x'})");
    seen["outside"] = call("other", "invoke('app.version')");
    seen["menu"] = call("onboarding", "invoke('menu.create')");
    // Read inside the body, while the window still exists.
    title_after = shell::testing::window_state(app, "onboarding")->title;
  });
  ASSERT_TRUE(status) << status.error();
  // Compared as JSON values: the engine does not promise an order of object keys.
  auto value = [&](const char* key) { return shell::Json::parse(seen[key], nullptr, false); };
  using shell::Json;
  EXPECT_EQ(value("version"), Json({"reply", "4.3.0"}));
  // The JSON library turns a braced list into an object when every element is a pair starting with
  // a string, as here. In the next check {"onboarding", "other"} holds plain strings and stays an
  // array.
  EXPECT_EQ(value("size"), Json({"reply", {{"width", 540}, {"height", 700}}}));
  EXPECT_EQ(value("list"), Json({"reply", {"onboarding", "other"}}));
  EXPECT_EQ(value("join"), Json({"reply", "a/c"}));
  EXPECT_EQ(value("set_title"), Json({"rejection", shell::refusal_message("window.set_title")}));
  EXPECT_EQ(value("outside"), Json({"rejection", shell::refusal_message("app.version")}));
  EXPECT_EQ(value("menu"),
            Json({"rejection", "Operación no disponible en esta plataforma: menu.create"}));
  EXPECT_EQ(title_after, "KIVO");
  EXPECT_TRUE(program.calls.empty()) << "shell operations never reach the program";
}

TEST(Bridge, MalformedMessagesAndForeignFramesAreDropped) {
  auto site = standard_site();
  RecordingProgram program;
  std::string after;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    // Posts to the handler directly, without going through invoke: text that is not JSON, an
    // object where JSON text is expected, an id that is a string, arguments that are a string, and
    // an array in place of an object.
    js(app, "onboarding", R"(
      const post = m => window.webkit.messageHandlers.kivo.postMessage(m);
      post('not json');
      post({id: 1, cmd: 'echo', args: {}});
      post(JSON.stringify({id: 'x', cmd: 'echo'}));
      post(JSON.stringify({id: 2, cmd: 'echo', args: 'text'}));
      post(JSON.stringify([3, 'echo']));
      // A frame of another origin that would post a call never even loads.
      const frame = document.createElement('iframe');
      frame.src = 'data:text/html,<script>webkit.messageHandlers.kivo.postMessage(' +
          'JSON.stringify({id: 9, cmd: "echo", args: {}}))</script>';
      document.body.append(frame);
      return 1;)");
    // Gives the posts above time to be handled before the good call, so that a wrongly accepted
    // one would be recorded ahead of it.
    pump_for(500ms);
    // A normal call afterwards shows that the bad messages did not break the bridge.
    after = js(app, "onboarding", "return await invoke('echo', {text: 'bien'})");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(after, "\"bien\"");
  // Most of the dropped posts name "echo" too, so a single entry means that none of them ran.
  EXPECT_EQ(program.calls, std::vector<std::string>{"echo"});
}

// A call of the wrong shape that carries an id settles the page's promise with a plain string
// and never reaches the program.
TEST(Bridge, CallsOfTheWrongShapeAreRejected) {
  auto site = standard_site();
  RecordingProgram program;
  std::string outcomes;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    // allSettled waits for all four calls and keeps their order, where Promise.all would stop at
    // the first rejection. The first three fail on their arguments (null, a string, an array); the
    // last has a proper object but an empty name.
    outcomes = js(app, "onboarding", R"(
      const settled = await Promise.allSettled(
          [invoke('echo', null), invoke('echo', 'text'), invoke('echo', [1]), invoke('', {})]);
      return settled.map(s => s.status + ': ' + (s.status === 'rejected' ? s.reason : s.value));)");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(outcomes,
            shell::Json({"rejected: Llamada no válida: los argumentos de echo no son un objeto",
                         "rejected: Llamada no válida: los argumentos de echo no son un objeto",
                         "rejected: Llamada no válida: los argumentos de echo no son un objeto",
                         "rejected: Llamada no válida: falta el nombre del comando"})
                .dump());
  EXPECT_TRUE(program.calls.empty());
}

TEST(Bridge, ACallArrivingWhileAnotherRunsWaitsForIt) {
  auto site = standard_site();
  RecordingProgram program;
  std::string answers;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    // Both calls are sent before either is answered. "slow" then runs a nested loop for 400 ms,
    // during which the second message can arrive.
    answers = js(app, "onboarding",
                 "return await Promise.all([invoke('slow'), invoke('echo', {text: 'b'})])");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(answers, R"([null,"b"])");
  // Had the second call run inside the nested loop, "echo" would stand before "slow:end".
  EXPECT_EQ(program.calls, (std::vector<std::string>{"slow", "slow:pumping", "slow:end", "echo"}));
}

TEST(Bridge, EventsReachListeningConnectionPages) {
  auto site = standard_site();
  std::string onboarding, settings, reloaded;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    for (const char* label : {"onboarding", "settings"}) {
      ASSERT_TRUE(app.create_window(packaged_window(label)));
      ASSERT_TRUE(wait_js(app, label, "return window.appLoaded === true"));
    }
    js(app, "onboarding", "return await invoke('event.listen', {event: 'cambio'})");
    // The first event goes to every listener, so "onboarding" receives it. The second is addressed
    // to "settings", which never asked to listen, so it must reach neither page.
    js(app, "settings", R"(
      await invoke('event.emit', {event: 'cambio', payload: {n: 1}});
      await invoke('event.emit_to', {target: 'settings', event: 'cambio', payload: 2});
      return 1;)");
    wait_js(app, "onboarding", "return window.received.length > 0");
    // The wait above ends at the first event; this extra time lets a second, unwanted one show up.
    pump_for(200ms);
    onboarding = js(app, "onboarding", "return window.received");
    settings = js(app, "settings", "return window.received");

    // A new document listens to nothing until it asks again.
    js(app, "onboarding", "window.before = true; location.reload(); return 1");
    // The `before` mark vanishes with the old document. Without it this wait could succeed on the
    // page that is about to be replaced, where appLoaded is already true.
    ASSERT_TRUE(wait_js(app, "onboarding", "return !window.before && window.appLoaded === true"));
    js(app, "settings", "return await invoke('event.emit', {event: 'cambio', payload: 3})");
    // Again a fixed wait, as the expected result is that nothing arrives.
    pump_for(300ms);
    reloaded = js(app, "onboarding", "return window.received");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(onboarding, R"([["cambio",{"n":1}]])");
  EXPECT_EQ(settings, "[]");
  EXPECT_EQ(reloaded, "[]");
}

TEST(Bridge, AnAlertLeavesTheApplicationRunning) {
  auto site = standard_site();
  RecordingProgram program;
  std::vector<std::string> dialogs;
  std::string other;
  const auto status = run_app(program.builder(), test_context(site.table()), [&](shell::App& app) {
    for (const char* label : {"onboarding", "settings"}) {
      ASSERT_TRUE(app.create_window(packaged_window(label)));
      ASSERT_TRUE(wait_js(app, label, "return window.appLoaded === true"));
    }
    // Recording has to be on before the alert is raised.
    ASSERT_TRUE(shell::testing::record_script_dialogs(app, "onboarding"));
    // Sent with eval because js needs the script to finish in order to return its value, and
    // alert() holds the script until the box is closed. The doubled backslash reaches the page as
    // \n, so the recorded text has a real line break.
    app.window("onboarding")->eval("alert(\"KIVO Desktop 4.3.0\\n© 2026 Marelo Works\");");
    // The result is not checked here: on a timeout the list stays empty and the comparison at the
    // end fails.
    shell::testing::wait_until(
        [&] { return !shell::testing::script_dialogs(app, "onboarding").empty(); }, 5s);
    dialogs = shell::testing::script_dialogs(app, "onboarding");
    // The page waits for its box; the application and the other window do not.
    other = js(app, "settings", "return await invoke('echo', {text: 'sigue'})");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(dialogs, std::vector<std::string>{"KIVO Desktop 4.3.0\n© 2026 Marelo Works"});
  EXPECT_EQ(other, "\"sigue\"");
}

TEST(Bridge, EvalRunsUnderAStrictContentSecurityPolicy) {
  // This policy allows scripts from the page's own origin and, by leaving out 'unsafe-inline' and
  // 'unsafe-eval', forbids both inline scripts and eval().
  HttpServer server([](const HttpRequest&) {
    return html("<!doctype html><title>antes</title>",
                {{"Content-Security-Policy", "script-src 'self'"}});
  });
  auto site = standard_site();
  std::string eval_blocked, title;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin()));
    // The page's policy is in force: eval() is refused to the page itself.
    eval_blocked = js(app, "main", "try { eval('1'); return false; } catch (e) { return true; }");
    // Despite its name this is the native side's way to run a script, not the page's eval(), so
    // the page's policy must not stop it.
    app.window("main")->eval("document.title = 'después'");
    // The call above gives no result to wait on, so the title is polled until it changes from
    // "antes", for at most 5 s.
    shell::testing::wait_until(
        [&] { return js(app, "main", "return document.title") == "\"después\""; }, 5s);
    title = js(app, "main", "return document.title");
  });
  ASSERT_TRUE(status) << status.error();
  // The two checks belong together: the changed title counts as proof only if the policy was
  // really being enforced.
  EXPECT_EQ(eval_blocked, "true");
  EXPECT_EQ(title, "\"después\"");
}

}  // namespace
}  // namespace kivo::e2e
