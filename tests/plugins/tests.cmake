# The sample object wizard's tests (included by tests/CMakeLists.txt).
# The sample object wizard: its server's registration, interfaces and type library, and its
# dialog over the recording fake (test_plugins), run offscreen.
if(TARGET pendix AND TARGET pendix_form)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  file(GLOB ORVEX_PLUGIN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/plugins/test_pendix*.cpp)
  list(FILTER ORVEX_PLUGIN_TESTS EXCLUDE REGEX "/test_pendix_(engine|headless)\\.cpp$")
  add_executable(test_plugins ${ORVEX_PLUGIN_TESTS}
    ${CMAKE_CURRENT_SOURCE_DIR}/plugins/plugins_main.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/desktop/support/fake_orvantis.cpp
    ${ORVEX_TEST_SETTINGS})
  set_target_properties(test_plugins PROPERTIES AUTOMOC ON)
  target_include_directories(test_plugins PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(test_plugins PRIVATE ${ORVEX_TEST_CODE_FLAGS})
  target_link_libraries(test_plugins PRIVATE pendix_form Qt6::Test GTest::gtest)
  target_compile_definitions(test_plugins PRIVATE ORVEX_PENDIX="$<TARGET_FILE:pendix>")
  add_dependencies(test_plugins pendix)
  gtest_discover_tests(test_plugins DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;QT_QPA_PLATFORM=offscreen")

  # The same plug-in called by the real engine on a private copy of the demo installation, from
  # a program with a Qt application (test_plugins_engine) and from one without (test_plugins_headless).
  if(TARGET Orvantis AND TARGET pendix_demo AND TARGET dovrelia_shell)
    foreach(kind engine headless)
      add_executable(test_plugins_${kind}
        ${CMAKE_CURRENT_SOURCE_DIR}/plugins/test_pendix_${kind}.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/plugins/plugins_engine_main.cpp
        ${ORVEX_TEST_SETTINGS})
      target_include_directories(test_plugins_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
      target_compile_options(test_plugins_${kind} PRIVATE ${ORVEX_TEST_CODE_FLAGS})
      target_link_libraries(test_plugins_${kind} PRIVATE dovrelia_shell GTest::gtest)
      target_compile_definitions(test_plugins_${kind} PRIVATE
        ORVEX_ORVANTIS="$<TARGET_FILE:Orvantis>"
        ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
      add_dependencies(test_plugins_${kind} Orvantis demo_data pendix_demo)
      gtest_discover_tests(test_plugins_${kind} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;QT_QPA_PLATFORM=offscreen")
    endforeach()
    target_compile_definitions(test_plugins_headless PRIVATE PENDIX_WITHOUT_QT_APPLICATION)
  endif()
endif()
