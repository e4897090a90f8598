# Cross-builds for 64-bit Windows with Debian's mingw-w64 against a Qt built for mingw, and runs
# what it builds under wine. The Qt comes from VOQ_QT_MINGW (a cache variable or the environment),
# otherwise from build/qt6-mingw, where `./voq.sh windows` unpacks it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the one the Qt DLLs and libstdc++-6.dll beside them were built with.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT VOQ_QT_MINGW)
    if(DEFINED ENV{VOQ_QT_MINGW} AND NOT "$ENV{VOQ_QT_MINGW}" STREQUAL "")
        set(VOQ_QT_MINGW "$ENV{VOQ_QT_MINGW}")
    else()
        get_filename_component(VOQ_QT_MINGW "${CMAKE_CURRENT_LIST_DIR}/../build/qt6-mingw" ABSOLUTE)
    endif()
endif()
set(VOQ_QT_MINGW "${VOQ_QT_MINGW}" CACHE PATH "Qt for 64-bit Windows, built with mingw-w64")
if(NOT EXISTS "${VOQ_QT_MINGW}/lib/cmake/Qt6/Qt6Config.cmake")
    message(FATAL_ERROR "No Qt for mingw at ${VOQ_QT_MINGW}: set VOQ_QT_MINGW, or run ./voq.sh windows")
endif()

# Libraries, headers and packages come only from mingw and that Qt; programs (moc, rcc, uic of
# the host Qt) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${VOQ_QT_MINGW}")
set(CMAKE_PREFIX_PATH "${VOQ_QT_MINGW}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and build steps run the programs under wine; Debian installs its 64-bit loader outside PATH.
find_program(VOQ_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(VOQ_WINE64 NAMES wine64 wine)
if(VOQ_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${VOQ_WINE64}")
endif()
