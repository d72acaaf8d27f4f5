# Cross-builds the two tools for 64-bit Windows with Debian's MinGW-w64 (the
# POSIX-threads variant, whose C++ library has std::thread and friends).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLANET_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLANET_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLANET_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PLANET_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW tree only; programs (nasm, wine)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PLANET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
