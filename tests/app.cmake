# Tests of the program as a whole: real processes of the app, and of a helper that takes the
# same single-instance guard and reports what it sees.
qt_add_executable(tst_instancehelper app/instancehelper.cpp)
target_link_libraries(tst_instancehelper PRIVATE voq_instance voq_warnings)

voq_add_test(tst_singleinstance FIXTURE voq_test_platform SOURCES app/tst_singleinstance.cpp
    LIBS voq_instance Qt6::Network)
target_compile_definitions(tst_singleinstance PRIVATE
    VOQ_EXECUTABLE="$<TARGET_FILE:voq>"
    VOQ_INSTANCE_HELPER="$<TARGET_FILE:tst_instancehelper>")
add_dependencies(tst_singleinstance voq tst_instancehelper)

# The guard's lock on its own, inside one process.
voq_add_test(tst_instancelock FIXTURE voq_test_platform SOURCES app/tst_instancelock.cpp
    LIBS voq_instance)
