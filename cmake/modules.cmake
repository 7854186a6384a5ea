# Modules: the code that calls a large library (libcurl, poppler, libxlsxwriter, GIO with
# gdk-pixbuf) reaches it through a table of functions that a small shared module of ours hands
# out (src/base/module.h). The areas compile against the library's headers but do not link it;
# the program loads the module the first time it needs the library, so its start binds none of
# them. Modules lie in <libdir>/morvane/, below the prefix when installed and below the build
# folder when built; every program finds them through its run path.
#
# Whatever is installed carries the same run path in the build tree as installed, because a run
# path that the install rewrites is padded in the build tree with empty entries, which have the
# loader look in the folder the program was started in. The two programs name the modules'
# folder relative to themselves: they are built in src/, one folder below the build folder as bin/
# is below the prefix. The modules name none: they link only installed libraries, which the
# loader finds without one. The tests and benchmarks, never installed, name the build tree's
# folder. (tests/packaging/run_path_test.sh checks every file a build makes.)
include(GNUInstallDirs)
set(MORVANE_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/morvane")
set(MORVANE_MODULE_BUILD_DIR "${PROJECT_BINARY_DIR}/${MORVANE_MODULE_INSTALL_DIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR CMAKE_INSTALL_BINDIR MATCHES "/" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_BINDIR must be one folder below the prefix and CMAKE_INSTALL_LIBDIR relative "
                      "to it (they are ${CMAKE_INSTALL_BINDIR} and ${CMAKE_INSTALL_LIBDIR})")
endif()
list(APPEND CMAKE_BUILD_RPATH "${MORVANE_MODULE_BUILD_DIR}")
set(MORVANE_PROGRAM_RPATH "$ORIGIN/../${MORVANE_MODULE_INSTALL_DIR}")
set_property(GLOBAL PROPERTY MORVANE_MODULES "")

# morvane_module(<name> AREA <area target> SOURCES <files> LIBS <libraries>): the module
# morvane-<name>.so from SOURCES, linking LIBS; the area gets the libraries' headers and builds
# after the module, so whatever links the area finds it in place.
function(morvane_module name)
  cmake_parse_arguments(M "" "AREA" "SOURCES;LIBS" ${ARGN})
  set(target morvane_module_${name})
  add_library(${target} MODULE ${M_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "morvane-${name}"
                        LIBRARY_OUTPUT_DIRECTORY "${MORVANE_MODULE_BUILD_DIR}" CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON BUILD_WITH_INSTALL_RPATH ON)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_compile_options(${target} PRIVATE ${MORVANE_WARNINGS})
  # A module stands on its libraries alone: nothing of the program is resolved into it. (Not so
  # with sanitizers, whose runtime the program brings.)
  if(NOT MORVANE_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  # Read here, where the libraries' targets are visible (pkg-config's are local to their folder).
  foreach(lib ${M_LIBS})
    get_target_property(includes ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    if(includes)
      target_include_directories(${M_AREA} SYSTEM PUBLIC ${includes})
    endif()
    get_target_property(definitions ${lib} INTERFACE_COMPILE_DEFINITIONS)
    if(definitions)
      target_compile_definitions(${M_AREA} PUBLIC ${definitions})
    endif()
  endforeach()
  add_dependencies(${M_AREA} ${target})
  set_property(GLOBAL APPEND PROPERTY MORVANE_MODULES ${target})
endfunction()
