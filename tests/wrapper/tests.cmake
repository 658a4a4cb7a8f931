# The automation wrapper's tests (included by tests/CMakeLists.txt).
# The automation wrapper, driven as clients drive it: the program links neither the engine nor
# the wrapper; it registers libOrvantis.so in its settings folder and makes the classes by
# ProgID, and the wrapper loads liborvex.so from its own folder.
if(TARGET Orvantis AND TARGET demo_data)
  file(GLOB ORVEX_WRAPPER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wrapper/*.cpp)
  add_executable(test_wrapper ${ORVEX_WRAPPER_TESTS} ${ORVEX_TEST_SETTINGS})
  # The wrapper's text scanning is tested on its own as well, with values from tables.
  target_sources(test_wrapper PRIVATE ${PROJECT_SOURCE_DIR}/wrapper/scene_texts.cpp)
  orvex_compile_test_in_batches(test_wrapper)
  target_compile_options(test_wrapper PRIVATE ${ORVEX_CHARSET_FLAGS} ${ORVEX_TEST_CODE_FLAGS})
  target_include_directories(test_wrapper PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_wrapper PRIVATE platform GTest::gtest ${CMAKE_DL_LIBS})
  target_compile_definitions(test_wrapper PRIVATE
    ORVEX_ORVANTIS="$<TARGET_FILE:Orvantis>"
    ORVEX_TESTSERVER="$<TARGET_FILE:orvex_testserver>"
    ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(test_wrapper Orvantis orvex_testserver demo_data)
  if(ORVEX_LINKS_WITH_GOLD)
    target_link_options(test_wrapper PRIVATE -fuse-ld=gold)
  endif()
  gtest_discover_tests(test_wrapper DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()
# The wrapper, like the engine, uses the process's one platform library.
if(TARGET Orvantis)
  add_test(NAME libOrvantis_uses_the_shared_platform
    COMMAND ${CMAKE_COMMAND} -DENGINE=$<TARGET_FILE:Orvantis> -DPLATFORM=$<TARGET_FILE:platform>
      -P ${CMAKE_CURRENT_SOURCE_DIR}/support/check_shared_platform.cmake)
  set_tests_properties(libOrvantis_uses_the_shared_platform PROPERTIES LABELS build)
endif()
