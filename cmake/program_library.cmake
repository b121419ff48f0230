# The programs' own code builds freestanding, so that the same files can
# also be built as DOS programs: no exceptions, RTTI or C++ library.
set(PROGRAM_FLAGS -ffreestanding -fno-exceptions -fno-rtti -nostdinc++)

# A freestanding library of the .cpp files of the calling folder, for the
# virtual PC: PLATFORM_HOST makes the seam's headers take the host
# backend's inline services (platform/video_adapter.h).
function(program_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PROGRAM_FLAGS})
  target_compile_definitions(${name} PUBLIC PLATFORM_HOST)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
