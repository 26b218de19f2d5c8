# sd_library(NAME DEPS...): a static library from every .cpp/.h in the calling folder
# (not its sub-folders), with src/ on the include path.
function(sd_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(sd_${name} STATIC ${sources})
  target_include_directories(sd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(sd_${name} PUBLIC ${ARGN})
endfunction()
