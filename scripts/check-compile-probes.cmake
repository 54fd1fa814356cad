# Builds each probe target (a source that includes a header its code may not include) and
# expects the build to fail with the guard's message; the control probes, which include
# only what their code may, must build, so a probe failing for any other reason fails the
# check. Run by CTest for the device headers and for the game folders' layers:
#   cmake -DBUILD_DIR=... -DPROBES=a;b -DCONTROL=c;d -DMESSAGE=... -P check-compile-probes.cmake
foreach(var BUILD_DIR PROBES CONTROL MESSAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-compile-probes: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${CONTROL}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a control probe (only what its code may include) does not build:\n${output}")
endif()

set(failures "")
foreach(probe ${PROBES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    string(APPEND failures "${probe}: an include that the rules refuse compiled\n")
  elseif(NOT output MATCHES "${MESSAGE}")
    string(APPEND failures "${probe}: failed, but not with \"${MESSAGE}\":\n${output}\n")
  else()
    message(STATUS "${probe}: refused, as it should be")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
