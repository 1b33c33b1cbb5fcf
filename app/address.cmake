# The server address rules: needs only the URL parser, so unit tests and the conformance runner
# build it without the desktop shell.
add_library(kivo_address STATIC
  ${CMAKE_CURRENT_LIST_DIR}/server_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/white_space.cpp)
target_include_directories(kivo_address PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kivo_address PUBLIC kivo_url PRIVATE kivo_warnings)
