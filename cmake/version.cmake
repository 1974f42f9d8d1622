# The version of both programs comes from project() alone: a header that their main() reads
# for --version.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/include/version.h @ONLY CONTENT [[
#pragma once
namespace logtools {
constexpr char version[] = "@PROJECT_VERSION@";
}
]])
foreach(program linesift hitjump)
  target_include_directories(${program} PRIVATE ${CMAKE_BINARY_DIR}/include)
endforeach()
