# Rules the compiler does not keep: no connection by signal and slot names anywhere in the tree,
# no class handing out its generated form, and the program and its plug-ins as built carry no
# test stand-in. Run with SOURCE_DIR, NM and SHIPPED (the program's and plug-ins' files).
set(problems "")

# Every source folder but the build trees.
file(GLOB top LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(sources "")
foreach(entry ${top})
  if(entry MATCHES "^(build|\\.)" OR NOT IS_DIRECTORY ${SOURCE_DIR}/${entry})
    continue()
  endif()
  file(GLOB_RECURSE found ${SOURCE_DIR}/${entry}/*.h ${SOURCE_DIR}/${entry}/*.cpp)
  list(APPEND sources ${found})
endforeach()

foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "(SIGNAL|SLOT) *\\(|Ui::[A-Za-z0-9_]+ *[&*] *[A-Za-z0-9_]+ *\\( *\\)")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(STRIP "${line}" line)
    string(APPEND problems "${name}: ${line}\n")
  endforeach()
endforeach()

foreach(binary ${SHIPPED})
  execute_process(COMMAND ${NM} -C ${binary} OUTPUT_VARIABLE symbols RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    string(APPEND problems "${NM} cannot read ${binary}\n")
  elseif(symbols MATCHES "ScriptedPrompts")
    string(APPEND problems "${binary} contains the scripted prompts of the tests\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} source files and the shipped binaries keep the rules")
