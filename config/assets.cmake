# The connection page, built with npm into web/dist and packed into the kivo_assets library.

pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
find_package(PNG REQUIRED)
find_program(KIVO_NPM npm REQUIRED)

set(KIVO_WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(KIVO_FRONTEND_DIR ${KIVO_WEB_DIR}/dist)

# Host tool that compresses the built files into a C++ table.
add_library(kivo_pack_digest STATIC ${CMAKE_CURRENT_LIST_DIR}/pack/digest.cpp)
target_include_directories(kivo_pack_digest PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kivo_pack_digest PRIVATE kivo_warnings)

add_executable(kivo_pack_assets ${CMAKE_CURRENT_LIST_DIR}/pack/pack_assets.cpp)
target_link_libraries(kivo_pack_assets PRIVATE kivo_pack_digest PkgConfig::BROTLIENC PNG::PNG
                                               kivo_warnings)

# npm ci again only when the lock file changes (setup.sh runs it on a fresh checkout).
set(kivo_web_installed ${KIVO_WEB_DIR}/node_modules/.package-lock.json)
add_custom_command(
  OUTPUT ${kivo_web_installed}
  COMMAND ${KIVO_NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${KIVO_WEB_DIR}
  DEPENDS ${KIVO_WEB_DIR}/package-lock.json
  COMMENT "Installing the connection page's npm packages"
  VERBATIM)

file(GLOB kivo_web_sources CONFIGURE_DEPENDS
     ${KIVO_WEB_DIR}/src/* ${KIVO_WEB_DIR}/public/*)
set(kivo_web_stamp ${CMAKE_CURRENT_BINARY_DIR}/web-build.stamp)
add_custom_command(
  OUTPUT ${kivo_web_stamp}
  COMMAND ${CMAKE_COMMAND} -E env KIVO_VERSION=${PROJECT_VERSION}
          ${KIVO_NPM} run build --silent -- --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${kivo_web_stamp}
  WORKING_DIRECTORY ${KIVO_WEB_DIR}
  DEPENDS ${kivo_web_installed}
          ${KIVO_WEB_DIR}/package.json
          ${KIVO_WEB_DIR}/index.html
          ${KIVO_WEB_DIR}/vite.config.js
          ${KIVO_WEB_DIR}/fonts.config.js
          ${KIVO_WEB_DIR}/version.config.js
          ${kivo_web_sources}
  COMMENT "Building the connection page"
  VERBATIM)

set(kivo_icon_png ${CMAKE_CURRENT_LIST_DIR}/icons/32x32.png)
set(kivo_packaged_cpp ${CMAKE_CURRENT_BINARY_DIR}/packaged_assets.cpp)
add_custom_command(
  OUTPUT ${kivo_packaged_cpp}
  COMMAND kivo_pack_assets ${KIVO_FRONTEND_DIR} ${kivo_icon_png} ${kivo_packaged_cpp}
  DEPENDS kivo_pack_assets ${kivo_web_stamp} ${kivo_icon_png}
  COMMENT "Packing the connection page"
  VERBATIM)

add_library(kivo_assets STATIC ${kivo_packaged_cpp} ${CMAKE_CURRENT_LIST_DIR}/dev_server.cpp)
target_include_directories(kivo_assets PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kivo_assets PUBLIC kivo_shell PRIVATE kivo_warnings)
if(KIVO_DEV_SERVER)
  target_compile_definitions(kivo_assets PRIVATE KIVO_DEV_SERVER)
endif()
