# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
#
# d3dx_windows_resources stops the configuration, with a message that names
# the fault, on each call it cannot turn into sound resources: a text that
# would break the resource script or the manifest, an icon that is not
# there or not for a DLL, an argument it does not know.
#
#   cmake -DD3DX_CMAKE_DIR=... -DTOOLCHAIN=... -DICON=... -DWORK=... -P windows_resources_check.cmake
set(calls
  "program|DESCRIPTION|x|ICON|${WORK}/no-such.ico"
  "library|DESCRIPTION|x|ICON|${ICON}"
  "program|DESCRIPTION|x|COMPANY|Black & White"
  "program|DESCRIPTION|x|COPYRIGHT|<c> 2026"
  "program|DESCRIPTION|a \"quoted\" game"
  "program|DESCRIPTION|x|ICONS|${ICON}")
set(messages
  "no icon file"
  "ICON is for a program, not a DLL"
  "no quote, backslash, & or angle bracket in COMPANY"
  "no quote, backslash, & or angle bracket in COPYRIGHT"
  "no quote, backslash, & or angle bracket in DESCRIPTION"
  "unknown arguments ICONS")
set(failures 0)
list(LENGTH calls count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET calls ${i} call)
  list(GET messages ${i} message)
  file(REMOVE_RECURSE ${WORK}/case)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/windows_resources -B ${WORK}/case
                          -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DD3DX_CMAKE_DIR=${D3DX_CMAKE_DIR} "-DCALL=${call}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake wraps long messages.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(status EQUAL 0)
    message(SEND_ERROR "d3dx_windows_resources(${call}) was accepted")
    math(EXPR failures "${failures} + 1")
  elseif(NOT output MATCHES "d3dx_windows_resources\\((program|library)\\): ")
    message(SEND_ERROR "d3dx_windows_resources(${call}) stopped for another reason: ${output}")
    math(EXPR failures "${failures} + 1")
  else()
    string(FIND "${output}" "${message}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "d3dx_windows_resources(${call}) did not say '${message}': ${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "${count} calls stopped with their message")
endif()
