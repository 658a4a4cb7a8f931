# The engine's test programs, one per layer or themed folder, from the lowest (included by
# tests/CMakeLists.txt).
orvex_add_test(test_base ${CMAKE_CURRENT_SOURCE_DIR}/engine/base/*.cpp)

# A stand-in of the optional outside image library, loaded by the image tests from its folder.
add_library(gdip_stub SHARED ${CMAKE_CURRENT_SOURCE_DIR}/engine/base/gdip_stub/gdip_stub.cpp)
set_target_properties(gdip_stub PROPERTIES OUTPUT_NAME gdip
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gdip_stub)
add_dependencies(test_base gdip_stub)
# The printer tests inflate the PDF pages they read back.
find_package(ZLIB REQUIRED)
target_link_libraries(test_base PRIVATE ZLIB::ZLIB)
target_compile_definitions(test_base PRIVATE ORVEX_GDIP_STUB_DIR="${CMAKE_CURRENT_BINARY_DIR}/gdip_stub/")
orvex_test_loads_fixture_libraries(test_base)
orvex_add_test(test_geometry ${CMAKE_CURRENT_SOURCE_DIR}/engine/geometry/*.cpp)
orvex_add_test(test_draw ${CMAKE_CURRENT_SOURCE_DIR}/engine/draw/*.cpp)
# The polygon boolean tests take the Clipper library as the oracle for their areas.
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
target_link_libraries(test_geometry PRIVATE PkgConfig::POLYCLIPPING)
orvex_add_test(test_catalog ${CMAKE_CURRENT_SOURCE_DIR}/engine/catalog/*.cpp)
orvex_add_test(test_view ${CMAKE_CURRENT_SOURCE_DIR}/engine/model/view/*.cpp)
orvex_add_test(test_tables ${CMAKE_CURRENT_SOURCE_DIR}/engine/model/tables/*.cpp)
orvex_add_test(test_scene ${CMAKE_CURRENT_SOURCE_DIR}/engine/model/scene/*.cpp)
orvex_add_test(test_estimate ${CMAKE_CURRENT_SOURCE_DIR}/engine/model/estimate/*.cpp)
orvex_add_test(test_edit ${CMAKE_CURRENT_SOURCE_DIR}/engine/model/edit/*.cpp)
orvex_add_test(test_api ${CMAKE_CURRENT_SOURCE_DIR}/engine/api/*.cpp)
# The XML export's documents are read back by an XML parser.
if(TARGET test_api)
  find_package(EXPAT REQUIRED)
  target_link_libraries(test_api PRIVATE EXPAT::EXPAT)
endif()

# The panel import loads the panel library's stand-in from its build folder.
if(TARGET test_catalog)
  target_compile_definitions(test_catalog PRIVATE ORVEX_ALK_STANDIN="$<TARGET_FILE:alk>")
  add_dependencies(test_catalog alk)
endif()

add_library(orvex_fakeok SHARED fixtures_src/fakeok.cpp)
set_target_properties(orvex_fakeok PROPERTIES OUTPUT_NAME ok
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakeok)
target_compile_options(orvex_fakeok PRIVATE ${ORVEX_CHARSET_FLAGS} -fvisibility=hidden)
target_link_libraries(orvex_fakeok PRIVATE platform)
target_link_options(orvex_fakeok PRIVATE -Wl,--no-undefined)
# The recording 3D renderer library, whole and without its entry points but the device's.
foreach(variant faked3 faked3bare)
  add_library(orvex_${variant} SHARED fixtures_src/faked3.cpp)
  set_target_properties(orvex_${variant} PROPERTIES OUTPUT_NAME d3
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${variant})
  target_compile_options(orvex_${variant} PRIVATE ${ORVEX_CHARSET_FLAGS} -fvisibility=hidden)
  target_link_libraries(orvex_${variant} PRIVATE platform)
  target_link_options(orvex_${variant} PRIVATE -Wl,--no-undefined)
endforeach()
target_compile_definitions(orvex_faked3bare PRIVATE FAKED3_BARE)
if(TARGET test_view)
  target_compile_definitions(test_view PRIVATE
    ORVEX_FAKEOK_DIR="${CMAKE_CURRENT_BINARY_DIR}/fakeok/"
    ORVEX_FAKED3_DIR="${CMAKE_CURRENT_BINARY_DIR}/faked3/"
    ORVEX_FAKED3_BARE_DIR="${CMAKE_CURRENT_BINARY_DIR}/faked3bare/"
    ORVEX_OK_STANDIN_DIR="$<TARGET_FILE_DIR:ok>/"
    ORVEX_D3_STANDIN_DIR="$<TARGET_FILE_DIR:d3>/"
    ORVEX_PICTURES_DIR="${CMAKE_CURRENT_BINARY_DIR}/pictures")
  add_dependencies(test_view orvex_fakeok orvex_faked3 orvex_faked3bare ok d3)
endif()

# The object records are made from the demo catalogues, and the plan builders read the demo
# catalogue's drawings: these tests take a private copy.
foreach(t test_catalog test_tables test_scene test_estimate test_edit test_view test_api)
  if(TARGET ${t} AND TARGET orvex_demo_gen)
    target_sources(${t} PRIVATE ${ORVEX_TEST_DEMO_DATA})
    target_compile_definitions(${t} PRIVATE ORVEX_DEMO_DATA="${PROJECT_BINARY_DIR}/data")
    add_dependencies(${t} demo_data)
  endif()
endforeach()

# The pricing services stand-in (supplier records, currencies, plug-in events, clock).
if(TARGET test_estimate)
  target_sources(test_estimate PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/estimate_services_double.cpp)
endif()

# The recording object wizard launcher.
if(TARGET test_edit)
  target_sources(test_edit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/object_wizard_double.cpp)
endif()
# The object wizard's default launcher calls a real automation server's wizard.
if(TARGET test_edit)
  target_compile_definitions(test_edit PRIVATE ORVEX_TESTSERVER="$<TARGET_FILE:orvex_testserver>")
  add_dependencies(test_edit orvex_testserver)
endif()
