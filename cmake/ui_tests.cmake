# The front end's own checks: strict type checks, unit tests, the size of the first script, and
# the end-to-end runs in the real window (pictures of every screen in the build tree). None of
# them changes with a sanitizer, so the sanitizer build leaves them out.
if(MORVANE_SANITIZE)
  return()
endif()
find_program(MORVANE_NPM npm REQUIRED)
set(morvane_ui_dir "${PROJECT_SOURCE_DIR}/ui")

add_test(NAME ui.svelte_check COMMAND "${MORVANE_NPM}" run --silent check WORKING_DIRECTORY "${morvane_ui_dir}")
add_test(NAME ui.vitest COMMAND "${MORVANE_NPM}" run --silent test WORKING_DIRECTORY "${morvane_ui_dir}")
set_tests_properties(ui.svelte_check ui.vitest PROPERTIES ENVIRONMENT "NO_COLOR=1;FORCE_COLOR=0")
add_test(NAME ui.entry_script_size
         COMMAND node "${morvane_ui_dir}/build/check_entry_size.mjs" "${MORVANE_UI_DIST}" 250)

if(MORVANE_BUILD_GTK AND TARGET morvane_gtk_probe)
  # The desktop's notification service on the runs' private session bus.
  add_executable(morvane_notification_recorder "${PROJECT_SOURCE_DIR}/tests/ui/notification_recorder.cpp"
                 "${PROJECT_SOURCE_DIR}/tests/framework/gtk/notification_service.cpp")
  target_compile_options(morvane_notification_recorder PRIVATE ${MORVANE_WARNINGS})
  target_include_directories(morvane_notification_recorder PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(morvane_notification_recorder PRIVATE nlohmann_json::nlohmann_json PkgConfig::TEST_GIO)
  find_program(MORVANE_XVFB Xvfb)
  if(MORVANE_XVFB)
    # A themed scenario is a test per theme: the runs spread over the cores, and one theme's run
    # stays well inside the time limit on a machine the other tests keep busy.
    set(themed_scenarios security persistence finance tabs rules layout layout_minimum texts controls notices
                         recurring reset colours)
    set(scenario_runs keyboard large migration profiles restart)
    foreach(scenario ${themed_scenarios})
      foreach(theme ivory slate midnight carbon)
        list(APPEND scenario_runs "${scenario}.${theme}")
      endforeach()
    endforeach()
    foreach(run ${scenario_runs})
      string(REPLACE "." ";" run_args "${run}")
      add_test(NAME ui.e2e.${run}
               COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/../tests/ui/ui_e2e.py"
                       "$<TARGET_FILE:morvane_gtk_probe>" "$<TARGET_FILE:morvane_notification_recorder>"
                       "${morvane_ui_dir}/node_modules/axe-core/axe.min.js"
                       "${CMAKE_BINARY_DIR}/ui-screens" ${run_args})
      # The window runs take minutes each: they start first, so that a run of every test does not
      # wait for them at its end (ctest has no timings of its own on a fresh build folder).
      set_tests_properties(ui.e2e.${run} PROPERTIES TIMEOUT 900 COST 100 SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endif()
