# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
#
# The search rules of a cross build, shared by both MinGW-w64 toolchain files.
#
# mingw_find_roots(COMPILER_ROOT) searches libraries, headers and packages
# under the compiler's root only, never the build machine's own (whose C
# headers would break a Windows build), and programs on the build machine.
# The folders of CMAKE_PREFIX_PATH and, inside an installed package, the
# package's own prefix join the roots: without that the usual
# -DCMAKE_PREFIX_PATH=UNPACKED/x64 would be searched for under the compiler's
# root and never found.
macro(mingw_find_roots compiler_root)
  set(CMAKE_FIND_ROOT_PATH ${compiler_root})
  foreach(_mingw_prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH ${_mingw_prefix})
  endforeach()
  unset(_mingw_prefix)
  # Installed, this file is in PREFIX/lib/cmake/D3DXSetup beside the
  # package's configuration.
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/D3DXSetupConfig.cmake)
    get_filename_component(_mingw_package_prefix ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
    list(APPEND CMAKE_FIND_ROOT_PATH ${_mingw_package_prefix})
    list(APPEND CMAKE_PREFIX_PATH ${_mingw_package_prefix})
    unset(_mingw_package_prefix)
  endif()
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endmacro()
