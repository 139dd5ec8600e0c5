# The Windows builds are what we publish (scripts/release.sh), and anyone
# who rebuilds a commit must get the same bytes: no folder a tree happened to
# be built in lands in a file, and no file carries the time it was made.
if(WIN32)
  # -ffile-prefix-map covers __FILE__ and friends as well as debug
  # information. GCC takes the last map that matches, so the build folder,
  # usually inside the source folder, is named after the source folder.
  add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  # Every program and DLL the cross builds link.
  add_link_options(LINKER:--no-insert-timestamp)
  # Static libraries without member times, owners or modes. Debian's binutils
  # make this the default; a toolchain built otherwise would not.
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
  endforeach()
endif()
