#include <cstdlib>

#include "shell/shell.h"
#include "shell/wx/run_app.h"

namespace kivo::shell {

std::string run(Builder builder, Context context) {
  auto status = wx::run_app(std::move(builder), std::move(context), {});
  if (!status) return status.error();
  // The process ends here, from the loop's end: control never returns to the program.
  std::exit(*status);
}

}  // namespace kivo::shell
