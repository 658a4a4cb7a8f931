# Run-time libraries shared by several areas' tests (included by tests/CMakeLists.txt).
# Libraries that the loader, automation and mail tests load for real at run time.
add_library(orvex_testlib SHARED fixtures_src/testlib.cpp)
set_target_properties(orvex_testlib PROPERTIES OUTPUT_NAME testlib)
add_library(orvex_testserver SHARED fixtures_src/testserver.cpp)
set_target_properties(orvex_testserver PROPERTIES OUTPUT_NAME testserver)
target_compile_options(orvex_testserver PRIVATE ${ORVEX_CHARSET_FLAGS} -fvisibility=hidden)
target_link_libraries(orvex_testserver PRIVATE platform)
add_library(orvex_fakemapi SHARED fixtures_src/fakemapi.cpp)
set_target_properties(orvex_fakemapi PROPERTIES OUTPUT_NAME mapi32
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakemapi)
target_include_directories(orvex_fakemapi PRIVATE ${PROJECT_SOURCE_DIR})
# A second library of the process that links the platform, as the wrapper and plug-ins do.
add_library(orvex_platformpeer SHARED fixtures_src/platformpeer.cpp)
set_target_properties(orvex_platformpeer PROPERTIES OUTPUT_NAME platformpeer)
target_compile_options(orvex_platformpeer PRIVATE ${ORVEX_CHARSET_FLAGS} -fvisibility=hidden)
target_link_libraries(orvex_platformpeer PRIVATE platform)
target_link_options(orvex_platformpeer PRIVATE -Wl,--no-undefined)
add_library(orvex_badmapi SHARED fixtures_src/badmapi.cpp)
set_target_properties(orvex_badmapi PROPERTIES OUTPUT_NAME mapi32
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/badmapi)
# A test program that loads those libraries is given their paths.
function(orvex_test_loads_fixture_libraries t)
  target_compile_definitions(${t} PRIVATE
    ORVEX_TESTLIB="$<TARGET_FILE:orvex_testlib>"
    ORVEX_TESTSERVER="$<TARGET_FILE:orvex_testserver>"
    ORVEX_MAPI_STANDIN="$<TARGET_FILE:mapi32>"
    ORVEX_FAKEMAPI="$<TARGET_FILE:orvex_fakemapi>"
    ORVEX_BADMAPI="$<TARGET_FILE:orvex_badmapi>"
    ORVEX_PLATFORMPEER="$<TARGET_FILE:orvex_platformpeer>")
  add_dependencies(${t} orvex_testlib orvex_testserver mapi32 orvex_fakemapi orvex_badmapi
    orvex_platformpeer)
endfunction()
