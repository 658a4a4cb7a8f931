# The demo installation's tests (included by tests/CMakeLists.txt).
# The demo installation: each test gets a private copy of what the build wrote into data/,
# and runs the generator again for the byte comparisons.
if(TARGET orvex_demo_gen)
  orvex_add_test(test_demo ${CMAKE_CURRENT_SOURCE_DIR}/demo/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/kitchen_checker.cpp)
  target_sources(test_demo PRIVATE ${ORVEX_TEST_DEMO_DATA})
  target_link_libraries(test_demo PRIVATE orvex_demo_gen)
  target_compile_definitions(test_demo PRIVATE ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(test_demo demo_data ok d3)
  # The renderer stand-ins the kitchens' pictures are made with.
  target_compile_definitions(test_demo PRIVATE ORVEX_OK_STANDIN_DIR="$<TARGET_FILE_DIR:ok>/"
    ORVEX_D3_STANDIN_DIR="$<TARGET_FILE_DIR:d3>/")
endif()
