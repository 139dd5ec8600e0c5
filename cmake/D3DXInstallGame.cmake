# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
#
# d3dx_install_game(PROGRAM... [DESTINATION folder])
#
# `cmake --install` of a game's project lays out the game's folder: the
# game's programs PROGRAM... in DESTINATION (default ".", the install prefix
# being the game's folder), and beside them what ships with them: the
# package's setup.exe (D3DXSetup::setup), its THIRD-PARTY-NOTICES.txt and,
# when one of the programs links D3DXSetup::d3dx_dll (directly or through a
# library of the game's), d3dx.dll. A game installed without them cannot
# start its setup or, linked to the DLL, start at all.
#
# The package's configuration includes this file.
function(d3dx_install_game)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  set(programs ${ARG_UNPARSED_ARGUMENTS})
  if(NOT programs)
    message(FATAL_ERROR "d3dx_install_game: name the game's programs")
  endif()
  if(NOT DEFINED ARG_DESTINATION)
    set(ARG_DESTINATION .)
  endif()
  foreach(program IN LISTS programs)
    if(NOT TARGET ${program})
      message(FATAL_ERROR "d3dx_install_game: ${program} is no target of this project")
    endif()
    get_target_property(type ${program} TYPE)
    get_target_property(imported ${program} IMPORTED)
    if(NOT type STREQUAL "EXECUTABLE" OR imported)
      message(FATAL_ERROR "d3dx_install_game: ${program} is not a program this project builds")
    endif()
  endforeach()
  install(TARGETS ${programs} RUNTIME DESTINATION ${ARG_DESTINATION})
  install(IMPORTED_RUNTIME_ARTIFACTS D3DXSetup::setup RUNTIME DESTINATION ${ARG_DESTINATION})
  if(D3DX_THIRD_PARTY_NOTICES)
    install(FILES ${D3DX_THIRD_PARTY_NOTICES} DESTINATION ${ARG_DESTINATION})
  endif()
  if(TARGET D3DXSetup::d3dx_dll)
    # Which programs need the DLL is known only when the build is generated.
    set(dll $<TARGET_FILE:D3DXSetup::d3dx_dll>)
    set(needed "")
    foreach(program IN LISTS programs)
      list(APPEND needed "$<IN_LIST:${dll},$<TARGET_RUNTIME_DLLS:${program}>>")
    endforeach()
    list(JOIN needed "," needed)
    install(FILES "$<$<OR:${needed}>:${dll}>" DESTINATION ${ARG_DESTINATION})
  endif()
endfunction()
