# Builds each probe target (a game source that includes one device header) and expects the
# build to fail with the device-header guard's message; the control probe, which includes
# only platform headers, must build. Run by CTest:
#   cmake -DBUILD_DIR=... -DPROBES=a;b -DCONTROL=c -DMESSAGE=... -P check-device-headers.cmake
foreach(var BUILD_DIR PROBES CONTROL MESSAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-device-headers: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${CONTROL}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the control probe (platform headers only) does not build:\n${output}")
endif()

set(failures "")
foreach(probe ${PROBES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    string(APPEND failures "${probe}: a game source including this device header compiled\n")
  elseif(NOT output MATCHES "${MESSAGE}")
    string(APPEND failures "${probe}: failed, but not with \"${MESSAGE}\":\n${output}\n")
  else()
    message(STATUS "${probe}: refused, as it should be")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
