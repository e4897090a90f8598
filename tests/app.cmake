# Tests of the program as a whole.

# The guard inside one process, on every system: the request's format, a later claim from
# another thread.
voq_add_test(tst_instancerequest FIXTURE voq_test_platform SOURCES app/tst_instancerequest.cpp
    LIBS voq_instance)

# Real processes of the app, and of a helper that takes the same single-instance guard and
# reports what it sees: written against POSIX (signals, permission bits, FIFOs, an X server),
# and run on Linux, where the environment places the per-user and runtime directories.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
qt_add_executable(tst_instancehelper app/instancehelper.cpp)
target_link_libraries(tst_instancehelper PRIVATE voq_instance voq_warnings)

# An X client that destroys the window of a given process, as any X client may.
set(window_destroyer "")
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(VOQ_XCB QUIET IMPORTED_TARGET xcb)
endif()
if(VOQ_XCB_FOUND)
    add_executable(tst_windowdestroyer app/windowdestroyer.cpp)
    target_link_libraries(tst_windowdestroyer PRIVATE PkgConfig::VOQ_XCB voq_warnings)
    set(window_destroyer $<TARGET_FILE:tst_windowdestroyer>)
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

# How a run ends, and what the next one finds: real processes of the app, driven from inside by a
# generic plugin that Qt loads into the unchanged program.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    qt_add_library(voq_process_driver MODULE app/driver/ProcessDriver.cpp support/DriverSteps.h)
    target_include_directories(voq_process_driver PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(voq_process_driver PRIVATE Qt6::Widgets Qt6::Test voq_warnings)
    set_target_properties(voq_process_driver PROPERTIES OUTPUT_NAME voqdriver
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/driverplugins/generic)
    voq_add_test(tst_quitting FIXTURE voq_test_platform SOURCES app/tst_quitting.cpp
        LIBS Qt6::Widgets)
    target_compile_definitions(tst_quitting PRIVATE
        VOQ_EXECUTABLE="$<TARGET_FILE:voq>"
        VOQ_DRIVER_DIR="${CMAKE_CURRENT_BINARY_DIR}/driverplugins")
    add_dependencies(tst_quitting voq voq_process_driver)
    set_tests_properties(tst_quitting PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
endif()
