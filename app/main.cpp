#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/startup.h"
#include "config/build_context.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

}  // namespace

int main() {
  // A write past the file-size limit then fails with EFBIG, which the settings file reports,
  // instead of ending the process. Children started by the program get the default back.
  std::signal(SIGXFSZ, SIG_IGN);
  auto builder = kivo::app::make_builder();
  // The context is small and made on the main thread, before anything else starts.
  auto context = kivo::config::make_context();
  if (!context) fail("el contexto generado falló durante su creación: " + context.error());
  fail("error al ejecutar KIVO Desktop: " +
       kivo::shell::run(std::move(builder), std::move(*context)));
}
