# kestrine_test(<tst_name> [TESTHOST] [ONLY_IN <configuration> LABEL <label>] [SOURCES <more files...>]
#               LIBS <targets...>)
# One Qt Test executable registered with CTest, run headless. Its source is <tst_name>.cpp beside
# the calling CMakeLists.txt, so a test is named by its file and a missing file stops the
# configure; SOURCES adds helpers of its own. TESTHOST: the test starts the program in processes
# of its own (tests/app/testhost, found through support/TestHost.h), built before it.
# ONLY_IN: the executable is built as always but the test is registered only for
# `ctest -C <configuration>`, so a plain `ctest` leaves it out; LABEL names it for `ctest -L`.
function(kestrine_test name)
  cmake_parse_arguments(KT "TESTHOST" "ONLY_IN;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT name MATCHES "^tst_")
    message(FATAL_ERROR "test ${name}: a test target is named tst_<file>")
  endif()
  set(sources ${name}.cpp ${KT_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE Qt6::Test kestrine_testsupport ${KT_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(KT_TESTHOST)
    target_compile_definitions(${name} PRIVATE KESTRINE_TESTHOST="$<TARGET_FILE:kestrine_testhost>")
    add_dependencies(${name} kestrine_testhost)
  endif()
  if(KT_ONLY_IN)
    add_test(NAME ${name} CONFIGURATIONS ${KT_ONLY_IN} COMMAND ${name})
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(KT_LABEL)
    set_tests_properties(${name} PROPERTIES LABELS ${KT_LABEL})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRINE_TEST_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 120)
endfunction()
