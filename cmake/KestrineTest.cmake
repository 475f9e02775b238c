# kestrine_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable registered with CTest, run headless.
function(kestrine_test name)
  cmake_parse_arguments(KT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${KT_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRINE_TEST_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 120)
endfunction()
