# The end-to-end runs, through the wrapper and through the desktop program (included by
# tests/CMakeLists.txt after the desktop's tests, whose helper the second uses).
# The end-to-end run of a design session: a client linked with the platform alone (and an XML
# parser that reads the list it writes), the server registered in its own settings folder, the
# engine on a private copy of the demo installation.
if(TARGET Orvantis AND TARGET demo_data)
  find_package(EXPAT REQUIRED)
  add_executable(test_e2e_scene ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scene_run.cpp
    ${ORVEX_TEST_DEMO_DATA})
  target_compile_options(test_e2e_scene PRIVATE ${ORVEX_CHARSET_FLAGS} ${ORVEX_TEST_CODE_FLAGS})
  target_include_directories(test_e2e_scene PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_e2e_scene PRIVATE platform GTest::gtest EXPAT::EXPAT ${CMAKE_DL_LIBS})
  target_compile_definitions(test_e2e_scene PRIVATE
    ORVEX_ORVANTIS="$<TARGET_FILE:Orvantis>"
    ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(test_e2e_scene Orvantis demo_data)
  if(ORVEX_LINKS_WITH_GOLD)
    target_link_options(test_e2e_scene PRIVATE -fuse-ld=gold)
  endif()
  gtest_discover_tests(test_e2e_scene DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()

# The desktop program's end-to-end run: the program's own library driven through its widgets on
# the real wrapper and engine, over a private copy of the demo installation, the servers
# registered in a settings folder of its own (the program makes both and starts itself again).
if(TARGET dovrelia_shell AND TARGET Orvantis AND TARGET demo_data)
  orvex_add_desktop_engine_test(test_e2e_desktop ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_run.cpp)
  # The kitchen's pictures, for people to look at.
  target_compile_definitions(test_e2e_desktop PRIVATE
    ORVEX_PICTURES_DIR="${CMAKE_CURRENT_BINARY_DIR}/pictures")
endif()
