# d3dx_windows_resources(TARGET DESCRIPTION text [PRODUCT text] [VERSION x.y.z]
#                        [COMPANY text] [COPYRIGHT text] [ICON file.ico])
#
# Gives a Windows program or DLL that we ship its version information and,
# for a program, the one application manifest all of them share: run as the
# invoking user (no installer-detection prompt for a 32-bit "setup.exe"),
# the Windows versions from 7 to 11, per-monitor DPI awareness (version 2
# where the system knows it) and Common Controls 6. PRODUCT and VERSION
# default to the calling project's name and version.
# COMPANY and COPYRIGHT go into the version information (CompanyName,
# LegalCopyright); ICON, a program's only, becomes its first icon, the one
# Explorer shows. Elsewhere than on Windows it does nothing; a build whose
# compiler makes Windows programs without CMake knowing it is for Windows
# (no toolchain file) stops with a message instead of leaving the program
# without its manifest.
#
# Included at file scope (it enables the resource compiler, which a function
# may not), by this project and by the installed package's configuration.
if(WIN32)
  enable_language(RC)
  if(NOT CMAKE_RC_COMPILER)
    message(FATAL_ERROR "d3dx_windows_resources: no resource compiler (windres); a MinGW-w64 toolchain "
                        "file names it in CMAKE_RC_COMPILER (lib/cmake/D3DXSetup/toolchain-*.cmake)")
  endif()
endif()

set(D3DX_WINDOWS_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)

function(d3dx_windows_resources target)
  if(NOT WIN32)
    if(CMAKE_CXX_PLATFORM_ID MATCHES "MinGW|Windows|Cygwin" OR CMAKE_C_PLATFORM_ID MATCHES "MinGW|Windows|Cygwin")
      message(FATAL_ERROR "d3dx_windows_resources(${target}): the compiler makes Windows programs but "
                          "CMake builds for ${CMAKE_SYSTEM_NAME}: configure with a toolchain file "
                          "(-DCMAKE_TOOLCHAIN_FILE=PREFIX/lib/cmake/D3DXSetup/toolchain-mingw64.cmake "
                          "or toolchain-mingw32.cmake)")
    endif()
    return()
  endif()
  cmake_parse_arguments(ARG "" "DESCRIPTION;PRODUCT;VERSION;COMPANY;COPYRIGHT;ICON" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "d3dx_windows_resources(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "d3dx_windows_resources(${target}): DESCRIPTION is required")
  endif()
  if(NOT ARG_PRODUCT)
    # The calling project's own name: a game's program must not go out
    # named after the package it was built with.
    set(ARG_PRODUCT "${PROJECT_NAME}")
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT ARG_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "d3dx_windows_resources(${target}): version '${ARG_VERSION}' is not x.y.z")
  endif()
  # The resource compiler takes the numbers apart, the texts as they are.
  set(D3DX_RC_VERSION_WORDS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
  set(D3DX_RC_VERSION "${ARG_VERSION}")
  foreach(text DESCRIPTION PRODUCT COMPANY COPYRIGHT)
    # Written as they are into a resource script and an XML manifest.
    if(ARG_${text} MATCHES "[\"\\\\&<>]")
      message(FATAL_ERROR "d3dx_windows_resources(${target}): no quote, backslash, & or angle bracket in ${text}")
    endif()
  endforeach()
  set(D3DX_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(D3DX_RC_PRODUCT "${ARG_PRODUCT}")
  set(D3DX_RC_OPTIONAL_VALUES "")
  if(ARG_COMPANY)
    string(APPEND D3DX_RC_OPTIONAL_VALUES "      VALUE \"CompanyName\", \"${ARG_COMPANY}\"\n")
  endif()
  if(ARG_COPYRIGHT)
    string(APPEND D3DX_RC_OPTIONAL_VALUES "      VALUE \"LegalCopyright\", \"${ARG_COPYRIGHT}\"\n")
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9.]" "." D3DX_RC_PRODUCT_ID "${target}")

  get_target_property(type ${target} TYPE)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/d3dx_resources/${target})
  if(type STREQUAL "EXECUTABLE")
    set(D3DX_RC_FILE_TYPE 1)  # VFT_APP
    # Resource 1 of type 24 (RT_MANIFEST) is the manifest the loader reads
    # when it creates the process.
    configure_file(${D3DX_WINDOWS_RESOURCE_DIR}/d3dx_program.manifest.in ${generated}/program.manifest
                   @ONLY)
    set(D3DX_RC_MANIFEST "1 24 \"${generated}/program.manifest\"")
    set(manifest ${generated}/program.manifest)
    set(D3DX_RC_ICON "")
    if(ARG_ICON)
      get_filename_component(icon ${ARG_ICON} ABSOLUTE)
      if(NOT EXISTS ${icon} OR IS_DIRECTORY ${icon})
        message(FATAL_ERROR "d3dx_windows_resources(${target}): no icon file ${icon}")
      endif()
      if(icon MATCHES "[\"]")
        message(FATAL_ERROR "d3dx_windows_resources(${target}): no quote in the icon's path ${icon}")
      endif()
      # The lowest-numbered icon group is the one Explorer shows.
      set(D3DX_RC_ICON "1 ICON \"${icon}\"")
      list(APPEND manifest ${icon})
    endif()
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(D3DX_RC_FILE_TYPE 2)  # VFT_DLL
    # A DLL runs in its program's process, under that program's manifest.
    set(D3DX_RC_MANIFEST "")
    set(manifest "")
    if(ARG_ICON)
      message(FATAL_ERROR "d3dx_windows_resources(${target}): ICON is for a program, not a DLL")
    endif()
    set(D3DX_RC_ICON "")
  else()
    message(FATAL_ERROR "d3dx_windows_resources(${target}): not a program or a DLL")
  endif()
  # The file name is known only when the build is generated.
  configure_file(${D3DX_WINDOWS_RESOURCE_DIR}/d3dx_version.rc.in ${generated}/version.rc.in @ONLY)
  file(GENERATE OUTPUT ${generated}/version.rc INPUT ${generated}/version.rc.in)
  target_sources(${target} PRIVATE ${generated}/version.rc)
  set_source_files_properties(${generated}/version.rc PROPERTIES OBJECT_DEPENDS "${manifest}")
endfunction()
