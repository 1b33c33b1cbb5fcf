#include <cstdlib>

#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/store/user_dirs.h"
#include "shell/system/single_instance.h"
#include "shell/wx/run_app.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell {

std::string run(Builder builder, Context context) {
  // One process per profile: a second launch hands over to the first and ends, touching nothing.
  std::unique_ptr<system::SingleInstance> instance;
  if (const auto profile = store::app_data_dir(this_platform, store::current_user_environment(),
                                               context.package.identifier)) {
    auto claimed = system::SingleInstance::claim(context.package.identifier, *profile);
    if (claimed && (*claimed)->handed_over()) std::exit(0);
    // Without a lock (an unwritable profile) the application still runs, as it did before.
    if (claimed) instance = std::move(*claimed);
  }
  auto status = wx::run_app(std::move(builder), std::move(context), [&instance](App& app) {
    if (!instance) return;
    instance->on_activate([&app] { dynamic_cast<wx::ShellApp&>(app).bring_to_front(); });
  });
  if (!status) return status.error();
  // The process ends here, from the loop's end: control never returns to the program.
  std::exit(*status);
}

}  // namespace kivo::shell
