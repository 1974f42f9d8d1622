# The plain model, and the programs' libraries run through every read strategy against it.
# It needs no test framework: the tests and the fuzz targets both link it.
include_guard(GLOBAL)
add_library(test_model STATIC ${CMAKE_CURRENT_LIST_DIR}/model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strategies.cpp)
if(NOT WIN32)
  target_sources(test_model PRIVATE ${CMAKE_CURRENT_LIST_DIR}/decoding_model.cpp)
endif()
target_link_libraries(test_model PUBLIC linesift_lib hitjump_lib)
target_include_directories(test_model PUBLIC ${CMAKE_CURRENT_LIST_DIR})
