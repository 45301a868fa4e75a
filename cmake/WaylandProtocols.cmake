# wayland_client_protocol(TARGET PROTOCOL_XML...) generates the client
# bindings of each Wayland protocol description (NAME-client-protocol.h and
# NAME-protocol.c) into a folder of TARGET's own in the build tree, compiles
# them into TARGET and puts that folder on its include path. The bindings are
# C: the caller enables C at its own file scope.
include_guard(GLOBAL)

function(wayland_client_protocol target)
  find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}-protocols)
  foreach(xml IN LISTS ARGN)
    get_filename_component(stem ${xml} NAME_WE)
    set(header ${generated}/${stem}-client-protocol.h)
    set(code ${generated}/${stem}-protocol.c)
    add_custom_command(
      OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      COMMENT "Generating the ${stem} client bindings for ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${header} ${code})
  endforeach()
  target_include_directories(${target} PRIVATE ${generated})
endfunction()
