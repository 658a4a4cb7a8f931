# Checks that the engine library (ENGINE) needs the shared platform library (PLATFORM) and
# defines none of the platform's calls itself: a private copy would give the engine its own
# windows, clipboard and handle tables apart from every other library of the process.
foreach(tool readelf nm)
  find_program(${tool}_PROGRAM ${tool} REQUIRED)
endforeach()
get_filename_component(platform_file ${PLATFORM} NAME)
execute_process(COMMAND ${readelf_PROGRAM} -d ${ENGINE} OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${ENGINE}")
endif()
string(FIND "${dynamic}" "(NEEDED)             Shared library: [${platform_file}]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${ENGINE} does not need ${platform_file}:\n${dynamic}")
endif()
execute_process(COMMAND ${nm_PROGRAM} -C --defined-only ${ENGINE} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ENGINE}")
endif()
foreach(call "GetActiveWindow()" "OpenClipboard(unsigned int)" "GlobalAlloc(unsigned int, "
             "MessageBoxA(unsigned int, " "LoadLibraryA(char const*)")
  string(FIND "${symbols}" " ${call}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${ENGINE} carries its own copy of the platform's ${call}")
  endif()
endforeach()
message(STATUS "${ENGINE} uses ${platform_file}")
