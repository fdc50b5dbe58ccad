# Build helpers shared by every area: one static library per area, one test
# executable per area, the same warnings and one precompiled Qt header.

# Unity builds keep a clean build inside CI's time: names in anonymous
# namespaces must therefore be unique within an area.
option(CAD_UNITY "Build each area in unity batches" ON)
function(cad_unity target)
  if(CAD_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  endif()
endfunction()

set(CAD_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network)

function(cad_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()

# The first target that asks builds the precompiled header; the others reuse it.
function(cad_pch target)
  get_property(owner GLOBAL PROPERTY CAD_PCH_OWNER)
  if(NOT owner)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
    set_property(GLOBAL PROPERTY CAD_PCH_OWNER ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# cad_area(<name> [DEPS targets...]): library cad_<name> from every source in
# the current folder and below.
function(cad_area name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(cad_${name} STATIC ${srcs})
  target_include_directories(cad_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(cad_${name} PUBLIC ${A_DEPS} ${CAD_QT_LIBS})
  target_compile_definitions(cad_${name} PUBLIC QT_NO_FOREACH)
  cad_warnings(cad_${name})
  cad_pch(cad_${name})
  cad_unity(cad_${name})
endfunction()

# cad_test(<area> [DEPS targets...]): one test executable for tests/<area>.
function(cad_test area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${area} ${srcs})
  target_link_libraries(test_${area} PRIVATE cad_testkit ${A_DEPS})
  cad_warnings(test_${area})
  cad_pch(test_${area})
  cad_unity(test_${area})
  add_test(NAME ${area} COMMAND test_${area})
  set_tests_properties(${area} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 900)
endfunction()
