# The flat exports' test program and the libraries it loads (included by tests/CMakeLists.txt).
# The flat exports are called through liborvex.so itself, as hosts call them: the program, and
# the libraries it loads that call the engine back, then share the process's one engine.
file(GLOB ORVEX_FLAT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/api/flat/*.cpp)
add_executable(test_flat ${ORVEX_FLAT_TESTS} ${ORVEX_TEST_SETTINGS})
orvex_compile_test_in_batches(test_flat)
target_compile_options(test_flat PRIVATE ${ORVEX_CHARSET_FLAGS} ${ORVEX_TEST_CODE_FLAGS})
target_include_directories(test_flat PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(test_flat PRIVATE orvex platform GTest::gtest ${CMAKE_DL_LIBS})
target_compile_definitions(test_flat PRIVATE ORVEX_FAKEMAPI="$<TARGET_FILE:orvex_fakemapi>")
add_dependencies(test_flat orvex_fakemapi)
# Libraries the flat tests load that call the engine back through its exports, as outside
# libraries do: each links liborvex.so, so it runs only in the program that uses that same
# library and shares its engine. Built into FOLDER as OUTPUT (no soname, so that two copies of
# one file load as two libraries); its path reaches test_flat as the definition DEFINE.
function(orvex_engine_client_library target source output folder define)
  add_library(${target} SHARED ${source})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} NO_SONAME ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${folder})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORVEX_CHARSET_FLAGS} -fvisibility=hidden)
  target_link_libraries(${target} PRIVATE orvex)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  target_compile_definitions(test_flat PRIVATE ${define}="$<TARGET_FILE:${target}>")
  add_dependencies(test_flat ${target})
endfunction()
# A keyword function library.
orvex_engine_client_library(orvex_kwtest fixtures_src/kwtest.cpp kwtest kwtest ORVEX_KWTEST)
if(TARGET demo_data)
  target_compile_definitions(test_flat PRIVATE ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
  add_dependencies(test_flat demo_data)
endif()
# A library that meets the program's sessions.
orvex_engine_client_library(orvex_sessioncallback fixtures_src/sessioncallback.cpp
  sessioncallback sessioncallback ORVEX_SESSIONCALLBACK)
# Plug-in events, object wizards and the client link: libraries that the flat tests copy into
# the engine's folder.
orvex_engine_client_library(orvex_plugtest fixtures_src/plugtest.cpp plugtest plugins
  ORVEX_PLUGTEST)
orvex_engine_client_library(orvex_plugcom fixtures_src/plugtest.cpp plugcom plugins
  ORVEX_PLUGCOM)
target_compile_definitions(orvex_plugcom PRIVATE PLUGTEST_AUTOMATION)
target_link_libraries(orvex_plugcom PRIVATE platform)
add_library(orvex_zarsdk SHARED fixtures_src/zarsdk.cpp)
set_target_properties(orvex_zarsdk PROPERTIES OUTPUT_NAME zarsdk NO_SONAME ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/plugins)
add_dependencies(test_flat orvex_zarsdk)
target_compile_definitions(test_flat PRIVATE ORVEX_ZARSDK="$<TARGET_FILE:orvex_zarsdk>")
foreach(client clienttest clientbare)
  add_library(orvex_${client} SHARED fixtures_src/clienttest.cpp)
  set_target_properties(orvex_${client} PROPERTIES OUTPUT_NAME ${client} NO_SONAME ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/plugins)
  target_compile_options(orvex_${client} PRIVATE -fvisibility=hidden)
  add_dependencies(test_flat orvex_${client})
endforeach()
target_compile_definitions(orvex_clientbare PRIVATE CLIENTTEST_NO_GETINFO)
target_compile_definitions(test_flat PRIVATE
  ORVEX_CLIENTTEST="$<TARGET_FILE:orvex_clienttest>" ORVEX_CLIENTBARE="$<TARGET_FILE:orvex_clientbare>")
# The engine linked into a program meets the client link at exit.
if(TARGET test_api)
  target_compile_definitions(test_api PRIVATE ORVEX_CLIENTTEST="$<TARGET_FILE:orvex_clienttest>")
  add_dependencies(test_api orvex_clienttest)
endif()
# Suppliers' order libraries: one with plain exports, and an in-process automation server
# ("ordserver.Order").
orvex_engine_client_library(orvex_orderplain fixtures_src/orderplain.cpp ordplain orderplain
  ORVEX_ORDERPLAIN)
orvex_engine_client_library(orvex_orderserver fixtures_src/orderserver.cpp ordserver orderserver
  ORVEX_ORDERSERVER)
target_link_libraries(orvex_orderserver PRIVATE platform)
gtest_discover_tests(test_flat DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "ORVEX_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
