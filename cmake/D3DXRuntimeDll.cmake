# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
#
# d3dx.dll beside the programs that need it, so that a game built against
# D3DXSetup::d3dx_dll starts from its build folder (without it Windows stops
# the start: STATUS_DLL_NOT_FOUND).
#
# d3dx_copy_runtime_dll(TARGET), called in the folder that makes TARGET,
# copies d3dx.dll into TARGET's folder after each build of TARGET, when
# TARGET links it, directly or through another library (CMake's
# $<TARGET_RUNTIME_DLLS>); otherwise the step does nothing.
#
# d3dx_copy_runtime_dll_in_folder(), at the end of the calling folder's
# CMakeLists.txt, gives every program of that folder the step above and
# every program of the folders below it the same copy in a target of its
# own (d3dx_dll_beside_PROGRAM, built by default after the program: CMake
# adds steps to a program only in its own folder). The package's
# configuration calls it for the folder that calls find_package(D3DXSetup).
if(CMAKE_VERSION VERSION_LESS 3.21)
  message(FATAL_ERROR "D3DXSetup::d3dx_dll needs CMake 3.21 or newer ($<TARGET_RUNTIME_DLLS>)")
endif()

function(d3dx_copy_runtime_dll target)
  _d3dx_runtime_dll_step(${target} POST_BUILD)
endfunction()

# The copy for TARGET, once: a step after its build (in its own folder), or
# a target of the calling folder built after it (STEP TARGET).
function(_d3dx_runtime_dll_step target step)
  get_target_property(done ${target} D3DX_RUNTIME_DLL_COPIED)
  if(done)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY D3DX_RUNTIME_DLL_COPIED TRUE)
  set(dll $<TARGET_FILE:D3DXSetup::d3dx_dll>)
  set(needed $<IN_LIST:${dll},$<TARGET_RUNTIME_DLLS:${target}>>)
  set(copy ${CMAKE_COMMAND} -E $<IF:${needed},copy_if_different,true> ${dll} $<TARGET_FILE_DIR:${target}>)
  if(step STREQUAL "POST_BUILD")
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${copy} VERBATIM)
  else()
    add_custom_target(d3dx_dll_beside_${target} ALL COMMAND ${copy} VERBATIM)
    add_dependencies(d3dx_dll_beside_${target} ${target})
  endif()
endfunction()

function(_d3dx_copy_runtime_dll_below folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
    elseif(folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      _d3dx_runtime_dll_step(${target} POST_BUILD)
    else()
      _d3dx_runtime_dll_step(${target} TARGET)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    _d3dx_copy_runtime_dll_below(${subfolder})
  endforeach()
endfunction()

function(_d3dx_copy_runtime_dll_here)
  _d3dx_copy_runtime_dll_below(${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Once per folder, however often the package is found there.
macro(d3dx_copy_runtime_dll_in_folder)
  get_property(_d3dx_deferred DIRECTORY PROPERTY D3DX_RUNTIME_DLL_DEFERRED)
  if(NOT _d3dx_deferred)
    set_property(DIRECTORY PROPERTY D3DX_RUNTIME_DLL_DEFERRED TRUE)
    cmake_language(DEFER CALL _d3dx_copy_runtime_dll_here)
  endif()
  unset(_d3dx_deferred)
endmacro()
