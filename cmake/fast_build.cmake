# The fast build, what a user builds: optimised, across files where the
# compiler can, and linked statically where the libraries allow. The
# sanitizer and fuzz builds keep debug information and none of the rest.
#
# Sets fast_build and static_programs for the rest of the build, and
# defines fast_build_link(TARGET...) for the executables a user runs.

if(NOT CMAKE_BUILD_TYPE)
  if(SANITIZE OR FUZZ)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
  else()
    set(CMAKE_BUILD_TYPE Release)
  endif()
endif()
set(fast_build OFF)
if(NOT SANITIZE AND NOT FUZZ AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(fast_build ON)
endif()

# Link-time optimisation for the host targets, so that the print's per-dot
# loop is optimised together with the pixel read, the aspect scaling and
# the platform's services. The DOS build (entries/dos) compiles by commands
# of its own, so it never sees this.
if(NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION)
  set(host_ipo OFF)
  if(fast_build)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT host_ipo LANGUAGES CXX)
  endif()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ${host_ipo})
endif()

# A run is a short process whose start-up counts, so the programs and pcsim
# link statically where the static C, C++, zlib, libpng and libdeflate
# libraries are at hand; those three then come from their static libraries
# everywhere.
set(static_programs OFF)
if(fast_build)
  set(static_programs ON)
  foreach(archive libc.a libm.a libstdc++.a libz.a libpng16.a libdeflate.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      set(static_programs OFF)
    endif()
    set(static_${archive} ${path})
  endforeach()
  if(static_programs)
    foreach(kind "" _RELEASE)
      set(ZLIB_LIBRARY${kind} ${static_libz.a} CACHE FILEPATH "zlib, static")
      set(PNG_LIBRARY${kind} ${static_libpng16.a} CACHE FILEPATH "libpng, static")
    endforeach()
    set(LIBDEFLATE_LIBRARY ${static_libdeflate.a} CACHE FILEPATH
        "libdeflate, static")
  endif()
endif()

# The libraries found, checked: a cache from before may hold shared ones,
# and then the executables link as they are.
function(fast_build_check_static)
  foreach(library ${ARGN})
    foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE)
      get_target_property(location ${library} ${property})
      if(location AND NOT location MATCHES "\\.a$")
        set(static_programs OFF PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
endfunction()

# Static, the linker also drops the library sections that nothing reaches,
# which a run would otherwise map and fault in a window at a time.
function(fast_build_link)
  if(static_programs)
    set_property(TARGET ${ARGN} APPEND PROPERTY LINK_OPTIONS
                 -static -Wl,--gc-sections)
  endif()
endfunction()
