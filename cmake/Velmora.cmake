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
  velmora_precompiled_headers(${name} ${A_LINKS})
endfunction()

# velmora_precompiled_headers(TARGET LINKS...) : the target compiles with the precompiled
# header of the widest Qt module it reaches (cmake/pch/core.h, gui.h or widgets.h), found from
# its links: Qt6::Gui or Qt6::Widgets themselves, or one of our libraries that reaches them.
function(velmora_precompiled_headers name)
  set(_pch core)
  foreach(l ${ARGN})
    set(_p "")
    if(l STREQUAL "Qt6::Widgets" OR l STREQUAL "Qt6::PrintSupport" OR l STREQUAL "Qt6::Test")
      set(_p widgets)
    elseif(l STREQUAL "Qt6::Gui" OR l STREQUAL "Qt6::Svg")
      set(_p gui)
    elseif(TARGET ${l} AND l MATCHES "^velmora_")
      get_target_property(_p ${l} VELMORA_PCH)
    endif()
    if(_p STREQUAL "widgets")
      set(_pch widgets)
    elseif(_p STREQUAL "gui" AND _pch STREQUAL "core")
      set(_pch gui)
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY VELMORA_PCH ${_pch})
  # One precompiled header of each kind, made once by a target of its own and reused by every
  # library of that kind: a header holds some 190 MB, and a copy per library filled gigabytes.
  # The QT_*_LIB defines the libraries add beyond the kind's own are not used by the headers,
  # so gcc and clang take the shared header for them all.
  if(NOT TARGET velmora_pch_${_pch})
    add_library(velmora_pch_${_pch} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/vide.cpp)
    if(_pch STREQUAL "widgets")
      target_link_libraries(velmora_pch_${_pch} PUBLIC Qt6::Widgets)
    elseif(_pch STREQUAL "gui")
      target_link_libraries(velmora_pch_${_pch} PUBLIC Qt6::Gui)
    else()
      target_link_libraries(velmora_pch_${_pch} PUBLIC Qt6::Core)
    endif()
    target_include_directories(velmora_pch_${_pch} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(velmora_pch_${_pch} PRIVATE -Wall -Wextra)
    target_precompile_headers(velmora_pch_${_pch} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/${_pch}.h>")
  endif()
  target_precompile_headers(${name} REUSE_FROM velmora_pch_${_pch})
endfunction()

# velmora_tests(LINKS...) : one GoogleTest executable, <folder>_tests, made of every
# test_*.cpp in the current tests folder and the common test main (offscreen Qt, UTC,
# private settings and XDG folders). ctest still runs each test in its own process;
# one executable per folder keeps the number of links (and the build) small.
function(velmora_tests)
  cmake_parse_arguments(A "" "" "LINKS;REMISES" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT _tests)
    return()
  endif()
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _prefix ${_rel})
  set(_exe ${_prefix}_tests)
  # What the process keeps from one test to the next and each test must find as new (the
  # settings, the font descriptions): tests/common/Remise<NAME>.cpp puts it back before each.
  set(_remises)
  foreach(r ${A_REMISES})
    list(APPEND _remises ${CMAKE_SOURCE_DIR}/tests/common/Remise${r}.cpp)
  endforeach()
  add_executable(${_exe} ${_tests} ${_helpers} ${_remises})
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${_exe} PRIVATE velmora_testmain ${A_LINKS} GTest::gtest GTest::gmock)
  # Test code is compiled for fast builds (-O1, line tables only); the libraries it tests keep
  # their own flags. One precompiled header serves every test executable: Qt's per-executable
  # QT_TESTCASE_BUILDDIR and _SOURCEDIR, and the QT_NETWORK_LIB some get, are unused here and
  # would keep it from being used, so they are taken away.
  target_compile_options(${_exe} PRIVATE -O1 -g1 -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR -UQT_NETWORK_LIB)
  target_precompile_headers(${_exe} REUSE_FROM velmora_tests_pch)
  target_compile_definitions(${_exe} PRIVATE
    VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VELMORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${_exe} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC")
endfunction()
