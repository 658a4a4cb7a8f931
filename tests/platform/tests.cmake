# The platform layer's test programs (included by tests/CMakeLists.txt).
orvex_add_test(test_kernel ${CMAKE_CURRENT_SOURCE_DIR}/platform/kernel/*.cpp)
orvex_add_test(test_gdi ${CMAKE_CURRENT_SOURCE_DIR}/platform/gdi/*.cpp)
orvex_add_test(test_user ${CMAKE_CURRENT_SOURCE_DIR}/platform/user/*.cpp)
orvex_add_test(test_com ${CMAKE_CURRENT_SOURCE_DIR}/platform/com/*.cpp)
orvex_test_loads_fixture_libraries(test_kernel)
orvex_test_loads_fixture_libraries(test_com)
# The printer tests inflate the PDF pages they read back.
find_package(ZLIB REQUIRED)
target_link_libraries(test_gdi PRIVATE ZLIB::ZLIB)

# The photo renderer's stand-in: its tests link its objects (those of libok.so) and call its
# entry points directly. The view tests load it, and a recording fake of it, through the engine.
orvex_add_test(test_outside ${CMAKE_CURRENT_SOURCE_DIR}/platform/outside/*.cpp)
# The 3D renderer's stand-in likewise (it shares the photo stand-in's TGA reader).
find_package(JPEG REQUIRED)
if(TARGET test_outside)
  target_sources(test_outside PRIVATE $<TARGET_OBJECTS:ok_obj> $<TARGET_OBJECTS:ok_shared_obj>
    $<TARGET_OBJECTS:d3_obj>)
  target_link_libraries(test_outside PRIVATE JPEG::JPEG)
endif()
