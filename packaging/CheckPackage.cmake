# Run by CPack once a package is written: it is copied to the build folder only when
# check-package finds nothing wrong with it.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-package ${deb} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The package does not pass packaging/check-package: ${deb}")
  endif()
endforeach()
