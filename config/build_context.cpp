/*
 * Gathers the build's fixed data into one context and checks it before handing it out, so that a
 * missing page or damaged icon stops the start with a message.
 */
#include "config/build_context.h"

#include "config/capability.h"
#include "config/dev_server.h"
#include "config/identity.h"
#include "config/packaged_assets.h"
#include "shell/bridge/assets.h"

namespace kivo::config {

std::expected<shell::Context, std::string> make_context() {
  shell::Context context{
      .package = package_info(),
      .assets = packaged_assets(),
      .script_csp_hash = std::string(script_csp_hash()),
      .window_icon = window_icon(),
      .permissions = shell::bridge::resolve_permissions(capabilities()),
      .dev_url = {},
  };
  if (auto dev = dev_server_url()) context.dev_url = std::string(*dev);
  if (!shell::bridge::find_asset(context.assets, "/index.html"))
    return std::unexpected("falta la página de conexión entre los archivos empaquetados");
  // Four bytes a pixel: 32 × 32 needs 4096. The cast makes the multiplication run in size_t.
  if (context.window_icon.rgba.size() !=
      static_cast<std::size_t>(context.window_icon.width) * context.window_icon.height * 4)
    return std::unexpected("el icono de las ventanas está dañado");
  return context;
}

}  // namespace kivo::config
