# The programs `cmake --install` lays out beside the package (P/bin): what a
# game ships (setup.exe), what its team makes setup.exe its own with
# (brand-setup, Windows only) and what its support staff use (devinfo,
# d3dx-view). Test programs stay in the build tree. The package names them
# (D3DXSetup::setup, ...), so that a game's project installs setup.exe
# beside the game (d3dx_install_game).
set(d3dx_shipped_programs setup devinfo d3dx-view)
if(TARGET brand-setup)
  list(APPEND d3dx_shipped_programs brand-setup)
endif()
install(TARGETS ${d3dx_shipped_programs} EXPORT D3DXSetupTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Everything the two installs above lay out, without the tests: what
# scripts/release.sh builds in a fresh tree. A target installed elsewhere
# joins this list.
add_custom_target(shipped)
add_dependencies(shipped ${d3dx_shipped_programs} ${d3dx_package_targets})
# The DLL's Microsoft-format import library is made beside it, by a target
# of its own.
if(TARGET d3dx_msvc_lib)
  add_dependencies(shipped d3dx_msvc_lib)
endif()

# THIRD-PARTY-NOTICES.txt beside the programs: the licences of the
# toolchain's code that the links put into each shipped file, read from the
# linker's maps (tools/third_party_notices.py). A link that takes in a
# library without a notice stops the build here.
if(WIN32)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(d3dx_link_maps ${PROJECT_BINARY_DIR}/link-maps)
  file(MAKE_DIRECTORY ${d3dx_link_maps})
  set(d3dx_notices ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  set(d3dx_notice_maps "")
  foreach(target setup devinfo d3dx-view d3dx_dll)
    target_link_options(${target} PRIVATE "LINKER:-Map=${d3dx_link_maps}/${target}.map")
    list(APPEND d3dx_notice_maps "$<TARGET_FILE_NAME:${target}>=${d3dx_link_maps}/${target}.map")
  endforeach()
  file(GLOB d3dx_notice_texts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/third_party/*)
  add_custom_command(OUTPUT ${d3dx_notices}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/third_party_notices.py
            --ours ${PROJECT_BINARY_DIR} --out ${d3dx_notices} ${d3dx_notice_maps}
    DEPENDS setup devinfo d3dx-view d3dx_dll ${PROJECT_SOURCE_DIR}/tools/third_party_notices.py
            ${d3dx_notice_texts}
    COMMENT "THIRD-PARTY-NOTICES.txt from the shipped files' link maps"
    VERBATIM)
  add_custom_target(third_party_notices ALL DEPENDS ${d3dx_notices})
  add_dependencies(shipped third_party_notices)
  install(FILES ${d3dx_notices} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
