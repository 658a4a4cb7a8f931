# The layer check: what each layer's objects and include lines take from a layer above it
# (tests/support/check_layers.py holds the layers' order). It reports every layer and fails
# only for those listed here as done, so that a layer once clean stays clean. The target
# `layer_check` runs it on the objects built (`make run` does before it starts the program);
# `make test` runs the same command as the test engine_layers_take_nothing_from_above.
set(ORVEX_LAYERS_DONE platform base geometry draw catalog model api wrapper desktop tools tests
  bench)
# (a comma would part the generator expression that writes the arguments below)
string(REPLACE ";" "$<COMMA>" ORVEX_LAYERS_DONE_ARG "${ORVEX_LAYERS_DONE}")
# The system's python3 (scripts/setup-deps) before any version manager's, whose start-up
# shim costs seconds at every run.
find_program(ORVEX_PYTHON3 python3 HINTS /usr/bin REQUIRED)
# (a target's objects list its precompiled header too, which holds no symbols to check)
set(ORVEX_LAYER_OBJECTS
  "--objects=platform=$<JOIN:$<FILTER:$<TARGET_OBJECTS:platform>,EXCLUDE,\\.gch$>,|>")
set(ORVEX_LAYER_TARGETS platform)
foreach(layer IN LISTS ORVEX_ENGINE_LAYERS)
  list(APPEND ORVEX_LAYER_OBJECTS
    "--objects=engine=$<JOIN:$<FILTER:$<TARGET_OBJECTS:orvex_${layer}_obj>,EXCLUDE,\\.gch$>,|>")
  list(APPEND ORVEX_LAYER_TARGETS orvex_${layer}_obj)
endforeach()
if(TARGET Orvantis)
  list(APPEND ORVEX_LAYER_OBJECTS "--objects=wrapper=$<JOIN:$<TARGET_OBJECTS:Orvantis>,|>")
  list(APPEND ORVEX_LAYER_TARGETS Orvantis)
endif()
# The objects' paths make a command line of tens of kilobytes, which every failure would print:
# the arguments go into a file of the build, one a line.
set(ORVEX_LAYER_CHECK_ARGS --root ${PROJECT_SOURCE_DIR} ${ORVEX_LAYER_OBJECTS}
  --done=${ORVEX_LAYERS_DONE_ARG})
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_check.args
  CONTENT "$<JOIN:${ORVEX_LAYER_CHECK_ARGS},\n>\n")
set(ORVEX_LAYER_CHECK ${ORVEX_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/support/check_layers.py
  @${CMAKE_BINARY_DIR}/layer_check.args)
add_custom_target(layer_check COMMAND ${ORVEX_LAYER_CHECK} VERBATIM)
add_dependencies(layer_check ${ORVEX_LAYER_TARGETS})
