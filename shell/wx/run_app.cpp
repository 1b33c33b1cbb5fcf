#include "shell/wx/run_app.h"

#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <vector>

#include "shell/engine/engine.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::wx {

namespace {

// Takes every wx log message, so that nothing is printed or shown in a message box; the first
// error is kept as the reason when the toolkit cannot start.
class QuietLog final : public wxLog {
 public:
  const std::string& first_error() const { return first_error_; }

 protected:
  // The record, not the formatted line: no time stamp or level prefix in the reason.
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    if (level <= wxLOG_Error && first_error_.empty()) first_error_ = message.utf8_string();
  }

 private:
  std::string first_error_;
};

void ignore_assert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

}  // namespace

std::expected<int, std::string> run_app(Builder builder, Context context,
                                        std::function<void(App&)> after_setup) {
  auto* log = new QuietLog;
  delete wxLog::SetActiveTarget(log);  // wx deletes the active target when it cleans up
  wxSetAssertHandler(ignore_assert);

  engine::Engine::name_process(context.package.identifier);
  std::string program =
      context.package.package_name.empty() ? "kivo" : context.package.package_name;
  std::vector<char*> argv{program.data(), nullptr};
  int argc = 1;

  // Owned by wx from here on: it deletes the application object when it cleans up, or at once
  // when the toolkit cannot start.
  wxApp::SetInstance(new ShellApp(std::move(builder), std::move(context), std::move(after_setup)));
  if (!wxEntryStart(argc, argv.data())) {
    std::string reason = log->first_error();
    wxLog::SetActiveTarget(nullptr);
    delete log;
    if (reason.empty()) reason = "no se pudo iniciar la interfaz gráfica";
    return std::unexpected(reason);
  }

  // The desktop's language for GTK's own dialogs (wx leaves the process in the C locale); numbers
  // keep the C locale's decimal point, which scripts and files expect.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");

  if (wxTheApp->CallOnInit()) {
    wxTheApp->OnRun();
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return 0;
}

}  // namespace kivo::shell::wx
