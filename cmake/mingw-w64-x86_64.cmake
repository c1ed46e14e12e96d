# Toolchain for a 64-bit (x86-64) build of Morvale.exe and its unit tests: not shipped, built so the
# code stays right in both widths. Cross-built with Debian's mingw-w64; see mingw-w64-common.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVALE_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
