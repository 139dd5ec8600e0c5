# The programs `cmake --install` lays out beside the package (P/bin): what a
# game ships (setup.exe), what its team makes setup.exe its own with
# (brand-setup, Windows only) and what its support staff use (devinfo,
# d3dx-view). Test programs stay in the build tree.
set(d3dx_shipped_programs setup devinfo d3dx-view)
if(TARGET brand-setup)
  list(APPEND d3dx_shipped_programs brand-setup)
endif()
install(TARGETS ${d3dx_shipped_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
