# Windows x86_64 cross build with Debian's MinGW-w64 compilers: the
# mingw64 preset's, and the one a game's project takes
# (-DCMAKE_TOOLCHAIN_FILE=...; the package ships it in lib/cmake/D3DXSetup/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The posix-threads variant: the win32 one has no std::mutex, which
# GoogleTest needs; -static links its thread runtime into the program.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_find_roots.cmake)
mingw_find_roots(/usr/x86_64-w64-mingw32)
