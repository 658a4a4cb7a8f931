# The demo installation's writers, one list for the generator and for the fuzz targets that
# seed from what it writes.
set(ORVEX_DEMO_GEN_SOURCES
  demo_builder.cpp demo_catalogue.cpp demo_second.cpp demo_files.cpp demo_session_data.cpp
  demo_desktop.cpp demo_canvas.cpp demo_window.cpp demo_rooms.cpp demo_piece.cpp demo_tree.cpp
  demo_linear.cpp demo_estimate.cpp demo_appliance_fronts.cpp)
list(TRANSFORM ORVEX_DEMO_GEN_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
# The writers link the desktop client's stored-password codec (dovrelia_password, plain C++)
# for the stored form DOV.INI keeps.
