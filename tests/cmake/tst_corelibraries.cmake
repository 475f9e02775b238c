# Builds the probe libraries: those including a Qt Gui or Widgets header must fail with the core
# libraries' own message, and the one using Qt Core alone must build.
function(build_probe probe result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target probe_${probe}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

foreach(probe widget_bare widget_module gui_module)
  build_probe(${probe} code out)
  if(code EQUAL 0)
    message(FATAL_ERROR "probe_${probe} built: a core library could include a widget header")
  endif()
  string(FIND "${out}" "${MESSAGE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "probe_${probe} failed for another reason:\n${out}")
  endif()
  message(STATUS "probe_${probe} refused, as it must be")
endforeach()

build_probe(core_only code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "probe_core_only did not build:\n${out}")
endif()
message(STATUS "probe_core_only built")
