# Toolchain for the shipped Morvale.exe: 32-bit x86 Windows (i686), which runs on 32-bit and 64-bit
# Windows 7 SP1 and later alike. Cross-built with Debian's mingw-w64; see mingw-w64-common.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MORVALE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
