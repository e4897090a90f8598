# Tests of the program as a whole: real processes of the app, and of a helper that takes the
# same single-instance guard and reports what it sees.
qt_add_executable(tst_instancehelper app/instancehelper.cpp)
target_link_libraries(tst_instancehelper PRIVATE voq_instance voq_warnings)

# An X client that destroys the window of a given process, as any X client may.
set(window_destroyer "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(VOQ_XCB QUIET IMPORTED_TARGET xcb)
    endif()
    if(VOQ_XCB_FOUND)
        add_executable(tst_windowdestroyer app/windowdestroyer.cpp)
        target_link_libraries(tst_windowdestroyer PRIVATE PkgConfig::VOQ_XCB voq_warnings)
        set(window_destroyer $<TARGET_FILE:tst_windowdestroyer>)
    endif()
endif()

voq_add_test(tst_singleinstance FIXTURE voq_test_platform SOURCES app/tst_singleinstance.cpp
    LIBS voq_instance)
target_compile_definitions(tst_singleinstance PRIVATE
    VOQ_EXECUTABLE="$<TARGET_FILE:voq>"
    VOQ_INSTANCE_HELPER="$<TARGET_FILE:tst_instancehelper>"
    VOQ_WINDOW_DESTROYER="${window_destroyer}")
add_dependencies(tst_singleinstance voq tst_instancehelper)
if(TARGET tst_windowdestroyer)
    add_dependencies(tst_singleinstance tst_windowdestroyer)
endif()

