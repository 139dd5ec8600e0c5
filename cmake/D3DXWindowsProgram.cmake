# d3dx_windows_resources(TARGET DESCRIPTION text [PRODUCT text] [VERSION x.y.z])
#
# Gives a Windows program or DLL that we ship its version information and,
# for a program, the one application manifest all of them share: run as the
# invoking user (no installer-detection prompt for a 32-bit "setup.exe"),
# the Windows versions from 7 to 11, per-monitor DPI awareness (version 2
# where the system knows it) and Common Controls 6. VERSION defaults to the
# calling project's version; a game's project passes D3DXSetup_VERSION.
# Elsewhere than on Windows it does nothing.
#
# Included at file scope (it enables the resource compiler, which a function
# may not), by this project and by the installed package's configuration.
if(WIN32)
  enable_language(RC)
endif()

set(D3DX_WINDOWS_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)

function(d3dx_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DESCRIPTION;PRODUCT;VERSION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "d3dx_windows_resources(${target}): DESCRIPTION is required")
  endif()
  if(NOT ARG_PRODUCT)
    set(ARG_PRODUCT "D3DX Setup")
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
  foreach(text DESCRIPTION PRODUCT)
    # Written as they are into a resource script and an XML manifest.
    if(ARG_${text} MATCHES "[\"\\\\&<>]")
      message(FATAL_ERROR "d3dx_windows_resources(${target}): no quote, backslash, & or angle bracket in ${text}")
    endif()
  endforeach()
  set(D3DX_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(D3DX_RC_PRODUCT "${ARG_PRODUCT}")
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
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(D3DX_RC_FILE_TYPE 2)  # VFT_DLL
    # A DLL runs in its program's process, under that program's manifest.
    set(D3DX_RC_MANIFEST "")
    set(manifest "")
  else()
    message(FATAL_ERROR "d3dx_windows_resources(${target}): not a program or a DLL")
  endif()
  # The file name is known only when the build is generated.
  configure_file(${D3DX_WINDOWS_RESOURCE_DIR}/d3dx_version.rc.in ${generated}/version.rc.in @ONLY)
  file(GENERATE OUTPUT ${generated}/version.rc INPUT ${generated}/version.rc.in)
  target_sources(${target} PRIVATE ${generated}/version.rc)
  set_source_files_properties(${generated}/version.rc PROPERTIES OBJECT_DEPENDS "${manifest}")
endfunction()
