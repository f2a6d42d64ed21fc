# Compile settings shared by every target of our own (not by generated code).
function(norvale_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# norvale_library(NAME [ROOMS] [DEPENDS targets...]): the static library of one src/ folder, made of
# every .cpp file directly in that folder (ROOMS: and in its subfolders, one room each). Headers are
# included relative to src/, for example #include "desk/api/api_error.h". A folder without sources
# yet is an interface target, so that others can already depend on it.
# The headers are listed too, so that AUTOMOC sees a new header (a QObject without a .cpp of its own
# included) as soon as the glob does, instead of after its *_autogen folder is deleted.
function(norvale_library name)
  cmake_parse_arguments(ARG "ROOMS" "" "DEPENDS" ${ARGN})
  if(ARG_ROOMS)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    norvale_target_defaults(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()
