# The desktop program's tests (included by tests/CMakeLists.txt).
# A desktop test program that drives the program's own library against the real wrapper and
# engine over the demo installation (the sample wizard loaded from the engine's folder), under
# Qt's offscreen platform.
function(orvex_add_desktop_engine_test name)
  add_executable(${name} ${ARGN} ${CMAKE_CURRENT_SOURCE_DIR}/desktop/support/prompt_log.cpp)
  orvex_compile_test_in_batches(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVEX_TEST_CODE_FLAGS})
  target_link_libraries(${name} PRIVATE dovrelia_shell Qt6::Test GTest::gtest ${CMAKE_DL_LIBS})
  # Qt's headers are most of what each of these sources compiles: test_desktop's precompiled
  # header holds them, made with the same flags and macros.
  target_precompile_headers(${name} REUSE_FROM test_desktop)
  target_compile_definitions(${name} PRIVATE
    ORVEX_ORVANTIS="$<TARGET_FILE:Orvantis>"
    ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(${name} Orvantis demo_data)
  if(TARGET pendix_demo)
    add_dependencies(${name} pendix_demo)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;QT_QPA_PLATFORM=offscreen")
endfunction()

# The desktop program's forms and services, driven headless through the recording fake of the
# automation library (test_desktop), and its automation client and window-system back end on
# the real wrapper over a private copy of the demo installation (test_desktop_wrapper). Qt
# runs on its offscreen platform: each program sets it before it makes its application.
if(TARGET dovrelia_shell)
  # (Widgets too: the desktop library's own, seen here so that the check of the batched
  # sources' names compiles their headers with the desktop's folders)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test Widgets PrintSupport)
  file(GLOB ORVEX_DESKTOP_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/*.cpp)
  add_executable(test_desktop ${ORVEX_DESKTOP_TESTS}
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/support/fake_orvantis.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/support/prompt_log.cpp
    ${ORVEX_TEST_SETTINGS})
  set_target_properties(test_desktop PROPERTIES AUTOMOC ON)
  orvex_compile_test_in_batches(test_desktop)
  target_include_directories(test_desktop PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_desktop PRIVATE dovrelia_shell Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(test_desktop PRIVATE ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(test_desktop demo_data)
  # Like the engine's tests, compiled without optimisation; Qt's and GoogleTest's headers
  # compiled once for them (the engine's tests have their own precompiled header, without Qt).
  target_compile_options(test_desktop PRIVATE ${ORVEX_TEST_CODE_FLAGS})
  target_precompile_headers(test_desktop PRIVATE <QApplication> <QImage> <QLabel> <QPushButton>
    <QString> <QStringList> <QWidget> <gtest/gtest.h> <functional> <memory> <vector>)
  gtest_discover_tests(test_desktop DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;QT_QPA_PLATFORM=offscreen")

  file(GLOB ORVEX_DESKTOP_WRAPPER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/wrapper/*.cpp)
  if(ORVEX_DESKTOP_WRAPPER_TESTS AND TARGET Orvantis AND TARGET demo_data)
    orvex_add_desktop_engine_test(test_desktop_wrapper ${ORVEX_DESKTOP_WRAPPER_TESTS}
      ${ORVEX_TEST_SETTINGS})
  endif()
endif()

# The run command: without any display it starts nothing and says how to run it under a
# virtual X server; with Qt's offscreen platform the program starts on the demo installation
# and its smoke run ends well. Each has a settings folder of its own, made afresh.
if(TARGET Dovrelia)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/run_system_without_display.sh [=[
# $1 the run script, $2 the build folder, $3 the settings folder
rm -rf "$3" && mkdir -p "$3" || exit 1
export ORVEX_SETTINGS_DIR="$3"
if out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" "$2" 2>&1); then
  printf '%s\n' "$out"
  echo "FAILED: the run script succeeded without a display"
  exit 1
fi
printf '%s\n' "$out"
message=$(printf '%s\n' "$out" | grep -F DISPLAY | grep -F 'xvfb-run -a make run')
if [ -z "$message" ]; then
  echo "FAILED: no line names DISPLAY and the command xvfb-run -a make run"
  exit 1
fi
if [ -n "$(ls -A "$3")" ]; then
  echo "FAILED: something was started: the settings folder holds $(ls -A "$3")"
  exit 1
fi
]=])
  add_test(NAME run_system_without_display_starts_nothing
    COMMAND bash ${CMAKE_CURRENT_BINARY_DIR}/run_system_without_display.sh
      ${PROJECT_SOURCE_DIR}/scripts/run-system ${PROJECT_BINARY_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/settings-run-system-no-display)
  add_test(NAME run_system_smoke_offscreen
    COMMAND bash -c "rm -rf \"$1\" && mkdir -p \"$1\" && ORVEX_SETTINGS_DIR=\"$1\" \
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \"$2\" \"$3\" --smoke"
      run_system_smoke_offscreen ${CMAKE_CURRENT_BINARY_DIR}/settings-run-system-smoke
      ${PROJECT_SOURCE_DIR}/scripts/run-system ${PROJECT_BINARY_DIR})
  set_tests_properties(run_system_without_display_starts_nothing run_system_smoke_offscreen
    PROPERTIES LABELS build)
endif()
