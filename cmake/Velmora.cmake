# Shared helpers for the project's targets.

# velmora_library(NAME [RECURSE] LINKS...) : one static library made of every
# .cpp/.h of the current folder (with RECURSE, of its sub-folders too: a large folder
# is grouped by job in sub-folders inside its one library). Files added to the folder
# join the library at the next build without touching any CMakeLists.
function(velmora_library name)
  cmake_parse_arguments(A "RECURSE" "" "LINKS;EXTRA" ${ARGN})
  if(A_RECURSE)
    set(_glob GLOB_RECURSE)
  else()
    set(_glob GLOB)
  endif()
  file(${_glob} _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _cpp)
    return()   # an empty folder makes no library yet
  endif()
  file(${_glob} _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src} ${A_EXTRA})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# velmora_tests(LINKS...) : one GoogleTest executable, <folder>_tests, made of every
# test_*.cpp in the current tests folder and the common test main (offscreen Qt, UTC,
# private settings and XDG folders). ctest still runs each test in its own process;
# one executable per folder keeps the number of links (and the build) small.
function(velmora_tests)
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT _tests)
    return()
  endif()
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _prefix ${_rel})
  set(_exe ${_prefix}_tests)
  add_executable(${_exe} ${_tests} ${_helpers})
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${_exe} PRIVATE velmora_testmain ${A_LINKS} GTest::gtest GTest::gmock)
  target_compile_definitions(${_exe} PRIVATE
    VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VELMORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${_exe} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC")
endfunction()
