# The package a game builds against (docs/build-routes.md):
#
#   P/include/d3dx/...                  headers by their repository paths
#   P/lib/*.a                           the layer's static libraries
#   P/lib/cmake/D3DXSetup/              find_package(D3DXSetup CONFIG)
#   P/bin/d3dx.dll                      Windows: the layer as a DLL with a C
#   P/lib/libd3dx.dll.a, P/lib/d3dx.lib   interface, and its GNU and
#                                         Microsoft-format import libraries
#
# One target, D3DXSetup::d3dx, brings the rest: on Windows the system's
# DirectX import libraries and a static link, as setup.exe has; elsewhere the
# substitute platform with its simulated machine. On Windows,
# D3DXSetup::d3dx_dll is the DLL instead (enum/d3dx_c.h, D3DX_DLL defined).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(d3dx INTERFACE)
target_link_libraries(d3dx INTERFACE d3dx_layer)
if(WIN32)
  target_link_options(d3dx INTERFACE -static -static-libgcc -static-libstdc++)
endif()
# Libraries built with the sanitizers link only into a program that has
# their runtimes.
if(D3DU_SANITIZE)
  target_link_options(d3dx INTERFACE -fsanitize=address,undefined)
endif()

set(d3dx_package_targets
  d3dx d3dx_layer d3du_hel d3du_cache d3du_base d3du_pixel_formats d3du_language_tag d3du_platform
  d3du_warnings)
# The public headers and every header they include; a game writes its own
# files (a screenshot, say) the way setup.exe writes setup.cfg.
set(d3dx_package_headers
  enum/d3dx_c.h enum/d3dx.h enum/d3dx_setup.h base/d3dx_result.h base/hardware_levels.h base/file_replace.h
  platform/platform.h)
set(d3dx_package_dependencies "")
if(WIN32)
  list(APPEND d3dx_package_targets d3dx_dll)
  # The Microsoft-format import library for a Visual C++ game.
  install(FILES ${D3DX_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
if(NOT WIN32)
  list(APPEND d3dx_package_targets d3du_platform_linux d3du_sim d3du_excerpt)
  # sim_control.h lets a Linux program name the machine it runs on.
  list(APPEND d3dx_package_headers
    platform/linux/win32_types.h platform/linux/win32_file.h platform/linux/directdraw.h
    platform/linux/direct3d.h platform/linux/directsound.h platform/linux/shell_folders.h
    platform/linux/ui_language.h platform/linux/list_order.h
    platform/dialog/win32_ui.h
    platform/sim/sim_control.h)
  # The machine loader links it; a header-only library, needed at link time
  # only as a name.
  set(d3dx_package_dependencies "find_dependency(nlohmann_json 3)")
endif()

install(TARGETS ${d3dx_package_targets} EXPORT D3DXSetupTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(header IN LISTS d3dx_package_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/d3dx/${folder})
endforeach()
# The version the C header includes, made at configure time.
install(FILES ${D3DU_GENERATED_INCLUDE_DIR}/enum/d3dx_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/d3dx/enum)

set(d3dx_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/D3DXSetup)
install(EXPORT D3DXSetupTargets NAMESPACE D3DXSetup:: DESTINATION ${d3dx_package_dir})
# On Windows the toolchain file of the build's bitness comes along, so that a
# game's cross build needs nothing but the package and the compilers.
set(d3dx_package_toolchain "")
set(d3dx_package_toolchain_name "")
set(d3dx_package_for_windows FALSE)
if(WIN32)
  set(d3dx_package_for_windows TRUE)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(d3dx_package_toolchain_name toolchain-mingw64.cmake)
  else()
    set(d3dx_package_toolchain_name toolchain-mingw32.cmake)
  endif()
  set(d3dx_package_toolchain ${CMAKE_CURRENT_LIST_DIR}/${d3dx_package_toolchain_name})
  list(APPEND d3dx_package_toolchain ${CMAKE_CURRENT_LIST_DIR}/mingw_find_roots.cmake
       ${CMAKE_CURRENT_LIST_DIR}/D3DXRuntimeDll.cmake)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/D3DXSetupConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/D3DXSetupConfig.cmake
                              INSTALL_DESTINATION ${d3dx_package_dir})
# The version, and the manifest and version information helper that a
# game's programs can share with ours.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/D3DXSetupConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/D3DXSetupConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/D3DXSetupConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/D3DXWindowsProgram.cmake
              ${CMAKE_CURRENT_LIST_DIR}/D3DXInstallGame.cmake
              ${d3dx_package_toolchain}
        DESTINATION ${d3dx_package_dir})
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/windows DESTINATION ${d3dx_package_dir})
