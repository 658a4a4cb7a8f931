# The fuzz build (ORVEX_BUILD_FUZZ, folder build-fuzz): clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer. The engine and the platform get coverage instrumentation
# (fuzzer-no-link); the targets under tests/fuzz link the fuzzer's own main.
#
# Clang takes no execution character set but UTF-8, while the engine's 8-bit texts are
# Windows-1252. Every source that holds text beyond ASCII is therefore compiled from a copy
# converted to Windows-1252: clang keeps the bytes of such literals as they stand. Characters
# that code page lacks can only be in comments (the ordinary build refuses them in literals),
# so dropping them there changes nothing.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORVEX_BUILD_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()

find_program(ORVEX_ICONV iconv REQUIRED)

# Copies of the sources with text beyond ASCII, converted at configure time; a change to one
# of them configures again.
function(orvex_fuzz_transcode target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(converted)
  foreach(src IN LISTS sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
    if(path MATCHES "\\.(cpp|c)$")
      # iconv from ASCII fails on the first byte beyond it.
      execute_process(COMMAND ${ORVEX_ICONV} -f ASCII -t ASCII INPUT_FILE ${path}
                      OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE wide)
      if(NOT wide EQUAL 0)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
        if(rel MATCHES "^\\.\\.")
          file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${path})
        endif()
        set(out ${PROJECT_BINARY_DIR}/cp1252/${rel})
        get_filename_component(outdir ${out} DIRECTORY)
        file(MAKE_DIRECTORY ${outdir})
        execute_process(COMMAND ${ORVEX_ICONV} -c -f UTF-8 -t CP1252 INPUT_FILE ${path}
                        OUTPUT_FILE ${out}.new ERROR_QUIET)
        # iconv -c reports the dropped characters with a non-zero status; the copy is made.
        # An unchanged copy keeps its time, so that configuring again rebuilds nothing.
        file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
        file(REMOVE ${out}.new)
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
        set(path ${out})
      endif()
    endif()
    list(APPEND converted ${path})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
  # The converted copies are the point: their literals are Windows-1252 bytes on purpose.
  target_compile_options(${target} PRIVATE -Wno-invalid-source-encoding)
endfunction()

orvex_fuzz_transcode(platform)
foreach(layer IN LISTS ORVEX_ENGINE_LAYERS)
  orvex_fuzz_transcode(orvex_${layer}_obj)
endforeach()

# Clang links the sanitizer run-times into programs only: a sanitized shared library leaves
# their symbols to the program that loads it, so it cannot be linked with --no-undefined.
foreach(target platform orvex)
  get_target_property(type ${target} TYPE)
  get_target_property(options ${target} LINK_OPTIONS)
  if(type STREQUAL "SHARED_LIBRARY" AND options)
    list(REMOVE_ITEM options -Wl,--no-undefined)
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS ${options})
  endif()
endforeach()

add_subdirectory(tests/fuzz)
