# The version of both programs comes from project() alone: a header that their main() reads
# for --version, and on Windows a version resource in each executable. Both also name the
# copyright holders and the licence (the file LICENSE).
set(licence_line
  "Copyright (c) 2026 The linesift-hitjump authors; released under the MIT licence.")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/include/version.h @ONLY CONTENT [[
#pragma once
namespace logtools {
constexpr char version[] = "@PROJECT_VERSION@";
// The second line of --version.
constexpr char licence_line[] = "@licence_line@";
}
]])
set(linesift_description "the lines of a file that contain a keyword")
set(hitjump_description "opens an editor at the first line that holds a keyword")
foreach(program linesift hitjump)
  target_include_directories(${program} PRIVATE ${CMAKE_BINARY_DIR}/include)
  if(WIN32)
    set(description ${${program}_description})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${CMAKE_BINARY_DIR}/${program}.rc @ONLY)
    target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/${program}.rc)
  endif()
endforeach()
