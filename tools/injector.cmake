# What every injector's build shares. add_injector(NAME ...) makes NAME_core,
# a static library of SOURCES over pointer_pacing, the NAME executable from
# main.cpp, and with tests NAME_tests from tests/NAME_test.cpp.
# add_wayland_client_protocol(TARGET XML) generates the client bindings of a
# Wayland protocol description into TARGET (after enable_language(C)), and
# links TARGET to the connection the Wayland injectors share, and through it
# to libwayland-client.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/WaylandProtocols.cmake)  # also for projects without its module path

function(add_injector name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(${name}_core STATIC ${arg_SOURCES})
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC pointer_pacing ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  target_compile_options(${name}_core PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic>)

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic)

  if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    add_executable(${name}_tests tests/${name}_test.cpp)
    target_link_libraries(${name}_tests PRIVATE ${name}_core pointer_pacing_test_support GTest::gtest_main)
    target_compile_options(${name}_tests PRIVATE -Wall -Wextra -Wpedantic)
    gtest_discover_tests(${name}_tests)
  endif()
endfunction()

function(add_wayland_client_protocol target xml)
  wayland_client_protocol(${target} ${xml})

  # Made once, by the first injector that speaks Wayland.
  if(NOT TARGET wayland_connection)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(WaylandConnectionClient REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
    add_library(wayland_connection STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wayland_connection/wayland_connection.cpp)
    target_include_directories(wayland_connection PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wayland_connection)
    target_link_libraries(wayland_connection PUBLIC PkgConfig::WaylandConnectionClient)
    target_compile_options(wayland_connection PRIVATE -Wall -Wextra -Wpedantic)
  endif()
  target_link_libraries(${target} PUBLIC wayland_connection)
endfunction()
