# Tests of the Windows per-user directory.

# The name cleaning is plain C++ and is tested on every platform.
voq_add_test(tst_versionnamecleaning FIXTURE voq_test_platform SOURCES windows/tst_versionnamecleaning.cpp
    windows/VersionNameCleaningCases.h)

# The Win32 code itself is cross-compiled with mingw-w64 into small programs without Qt, each
# linked with its own version resource, and run under wine. Plain custom commands keep this out
# of the native build's toolchain; on Windows itself there is no cross compiler to look for.
if(WIN32)
    return()
endif()
find_program(VOQ_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(VOQ_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres)
# Debian installs the 64-bit loader outside PATH.
find_program(VOQ_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(VOQ_WINE64 NAMES wine64 wine)
find_program(VOQ_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine
    NO_DEFAULT_PATH)
find_program(VOQ_WINESERVER NAMES wineserver)
if(NOT VOQ_MINGW_CXX OR NOT VOQ_MINGW_WINDRES OR NOT VOQ_WINE64 OR NOT VOQ_WINESERVER)
    message(STATUS "Windows tests under wine skipped: need x86_64-w64-mingw32-g++, "
        "x86_64-w64-mingw32-windres, wine64 and wineserver (scripts/install-deps.sh)")
    return()
endif()
message(STATUS "Windows tests under wine: ${VOQ_MINGW_CXX}, ${VOQ_WINE64}")

set(win_src ${PROJECT_SOURCE_DIR}/src/platform/windows)
set(win_tests ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(win_out ${CMAKE_CURRENT_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${win_out})

set(win_cxxflags -std=c++20 -O1 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}/src)
set(win_headers
    ${win_src}/AppDataLocation.h ${win_src}/VersionNameCleaning.h ${win_src}/Win32.h
    ${win_tests}/VersionNameCleaningCases.h)

# The three translation units are compiled once and linked into every program.
set(win_objects)
foreach(source ${win_src}/AppDataLocation.cpp ${win_src}/VersionNameCleaning.cpp
        ${win_tests}/tst_appdatalocation.cpp)
    get_filename_component(stem ${source} NAME_WE)
    set(object ${win_out}/${stem}.o)
    add_custom_command(OUTPUT ${object}
        COMMAND ${VOQ_MINGW_CXX} ${win_cxxflags} -c ${source} -o ${object}
        DEPENDS ${source} ${win_headers}
        COMMENT "mingw-w64: compiling ${stem}.cpp"
        VERBATIM)
    list(APPEND win_objects ${object})
endforeach()

# Statically linked, so that wine needs none of mingw's runtime DLLs.
set(win_exes)
# voq_add_wine_program(exe resource.rc-or-"" [files the resource includes...]); the app's icon
# is found on the resource compiler's include path, as in the app's own build.
function(voq_add_wine_program exe resource)
    set(inputs ${win_objects})
    if(resource)
        get_filename_component(stem ${resource} NAME_WE)
        set(res ${win_out}/${stem}.res.o)
        add_custom_command(OUTPUT ${res}
            COMMAND ${VOQ_MINGW_WINDRES} -O coff -I${win_out} -I${PROJECT_SOURCE_DIR}/assets/icons
                -i ${resource} -o ${res}
            DEPENDS ${resource} ${ARGN}
            COMMENT "mingw-w64: version resource ${stem}.rc"
            VERBATIM)
        list(APPEND inputs ${res})
    endif()
    add_custom_command(OUTPUT ${win_out}/${exe}
        COMMAND ${VOQ_MINGW_CXX} -static -o ${win_out}/${exe} ${inputs}
            -lshell32 -lole32 -luuid -lversion
        DEPENDS ${inputs}
        COMMENT "mingw-w64: linking ${exe}"
        VERBATIM)
    set(win_exes ${win_exes} ${win_out}/${exe} PARENT_SCOPE)
endfunction()

set(win_rc ${win_tests}/resources)
voq_add_wine_program(tst_win_cleaned.exe ${win_rc}/cleaned.rc)
voq_add_wine_program(tst_win_nocompany.exe ${win_rc}/nocompany.rc)
voq_add_wine_program(tst.win.noproduct.exe ${win_rc}/noproduct.rc)
voq_add_wine_program(tst_win_blank.exe ${win_rc}/blank.rc)
voq_add_wine_program(tst_win_foreigntable.exe ${win_rc}/foreigntable.rc)
voq_add_wine_program(tst_win_noresource.exe "")
# The app's own resource, as voq.exe links it.
configure_file(${PROJECT_SOURCE_DIR}/src/windows/voq_version.h.in ${win_out}/voq_version.h @ONLY)
voq_add_wine_program(tst_win_app.exe ${PROJECT_SOURCE_DIR}/src/windows/voq.rc
    ${win_out}/voq_version.h ${PROJECT_SOURCE_DIR}/assets/icons/voq.ico)

# The same program once more, from a directory deeper than MAX_PATH: GetModuleFileNameW must be
# asked again with a larger buffer, and the version information read from the long path.
string(REPEAT d 120 deep1)
string(REPEAT e 120 deep2)
set(win_deep ${win_out}/${deep1}/${deep2})
add_custom_command(OUTPUT ${win_deep}/tst.win.noproduct.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${win_deep}
    COMMAND ${CMAKE_COMMAND} -E copy ${win_out}/tst.win.noproduct.exe ${win_deep}
    DEPENDS ${win_out}/tst.win.noproduct.exe
    VERBATIM)
add_custom_target(voq_wine_tests ALL DEPENDS ${win_exes} ${win_deep}/tst.win.noproduct.exe)

# One prefix for all of them, made fresh by a fixture: wine's first start in a prefix is the
# slow part. Headless: no display, and no offer to install Mono or Gecko.
set(wine_prefix ${win_out}/wineprefix)
include(${win_tests}/winehome.cmake)
voq_wine_home_environment(wine_home_env ${wine_prefix})
set(wine_env
    WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
    ${wine_home_env})
add_test(NAME tst_win_prefix_setup
    COMMAND ${CMAKE_COMMAND} -DWINE=${VOQ_WINE64} -DWINESERVER=${VOQ_WINESERVER}
        -DPREFIX=${wine_prefix} -DACTION=setup -P ${win_tests}/wineprefix.cmake)
add_test(NAME tst_win_prefix_cleanup
    COMMAND ${CMAKE_COMMAND} -DWINE=${VOQ_WINE64} -DWINESERVER=${VOQ_WINESERVER}
        -DPREFIX=${wine_prefix} -DACTION=cleanup -P ${win_tests}/wineprefix.cmake)
set_tests_properties(tst_win_prefix_setup PROPERTIES
    FIXTURES_SETUP voq_wineprefix ENVIRONMENT "${wine_env}" TIMEOUT 180)
set_tests_properties(tst_win_prefix_cleanup PROPERTIES
    FIXTURES_CLEANUP voq_wineprefix ENVIRONMENT "${wine_env}" TIMEOUT 60)

function(voq_add_wine_test name exe variant)
    add_test(NAME ${name} COMMAND ${VOQ_WINE64} ${win_out}/${exe} ${variant})
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED voq_wineprefix ENVIRONMENT "${wine_env}" TIMEOUT 60
        PASS_REGULAR_EXPRESSION "[1-9][0-9]* passed, 0 failed")
endfunction()

voq_add_wine_test(tst_win_appdata_cleaned tst_win_cleaned.exe cleaned)
voq_add_wine_test(tst_win_appdata_nocompany tst_win_nocompany.exe nocompany)
voq_add_wine_test(tst_win_appdata_noproduct tst.win.noproduct.exe noproduct)
voq_add_wine_test(tst_win_appdata_longpath ${deep1}/${deep2}/tst.win.noproduct.exe noproduct)
voq_add_wine_test(tst_win_appdata_blank tst_win_blank.exe blank)
voq_add_wine_test(tst_win_appdata_foreigntable tst_win_foreigntable.exe foreigntable)
voq_add_wine_test(tst_win_appdata_noresource tst_win_noresource.exe noresource)
voq_add_wine_test(tst_win_appdata_app tst_win_app.exe app)
voq_add_wine_test(tst_win_appdata_lookup tst_win_nocompany.exe lookup)
voq_add_wine_test(tst_win_versionnamecleaning tst_win_noresource.exe cleaning)
