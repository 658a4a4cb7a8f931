# The demo installation's tests (included by tests/CMakeLists.txt).
# The demo installation: each test gets a private copy of what the build wrote into data/,
# and runs the generator again for the byte comparisons.
if(TARGET orvex_demo_gen)
  orvex_add_test(test_demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/*.cpp)
  # The kitchen checker measures every unit's outline against its walls and neighbours, over
  # and over in each test: it keeps the build type's optimisation, unlike the tests.
  add_library(orvex_kitchen_checker OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/support/kitchen_checker.cpp)
  target_compile_options(orvex_kitchen_checker PRIVATE ${ORVEX_CHARSET_FLAGS}
    $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  target_link_libraries(orvex_kitchen_checker PRIVATE orvex_obj)
  target_sources(test_demo PRIVATE ${ORVEX_TEST_DEMO_DATA} $<TARGET_OBJECTS:orvex_kitchen_checker>)
  target_link_libraries(test_demo PRIVATE orvex_demo_gen)
  target_compile_definitions(test_demo PRIVATE ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(test_demo demo_data ok d3)
  # The renderer stand-ins the kitchens' pictures are made with.
  target_compile_definitions(test_demo PRIVATE ORVEX_OK_STANDIN_DIR="$<TARGET_FILE_DIR:ok>/"
    ORVEX_D3_STANDIN_DIR="$<TARGET_FILE_DIR:d3>/")
endif()
