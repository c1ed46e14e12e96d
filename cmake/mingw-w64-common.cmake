# Shared by the mingw-w64 toolchains (mingw-w64.cmake for the shipped 32-bit program,
# mingw-w64-x86_64.cmake for the 64-bit build): Debian's cross compiler for MORVALE_MINGW_TRIPLET
# (the posix thread model, for std::thread and friends), linked statically so the program needs no
# libgcc, libstdc++ or winpthread DLL beside it. Tests built with it run under wine (see
# ui/win32/wine_tests/). The including file sets CMAKE_SYSTEM_PROCESSOR and MORVALE_MINGW_TRIPLET.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${MORVALE_MINGW_TRIPLET}-gcc-posix ${MORVALE_MINGW_TRIPLET}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MORVALE_MINGW_TRIPLET}-g++-posix ${MORVALE_MINGW_TRIPLET}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MORVALE_MINGW_TRIPLET}-windres REQUIRED)
find_program(CMAKE_STRIP NAMES ${MORVALE_MINGW_TRIPLET}-strip)
find_program(CMAKE_OBJDUMP NAMES ${MORVALE_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${MORVALE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, the C++ run time included.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run through wine; the wrapper insists on a prefix of its own (never ~/.wine).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../ui/win32/wine_tests/wine-run)
