# The notes' stores, each on its own: the preference store's file, its failures, its processes;
# the project file, its merge, its watcher, its store.
voq_add_test(tst_preferencestore FIXTURE voq_test_notes SOURCES notes/tst_preferencestore.cpp)
voq_add_test(tst_jsonobjecttext FIXTURE voq_test_notes SOURCES notes/tst_jsonobjecttext.cpp)
voq_add_test(tst_projectfile FIXTURE voq_test_notes SOURCES notes/tst_projectfile.cpp)
# Projects shared through a synced folder: the merge and the names of conflict copies.
voq_add_test(tst_projectmerge FIXTURE voq_test_notes SOURCES notes/tst_projectmerge.cpp)
voq_add_test(tst_conflictcopies FIXTURE voq_test_notes SOURCES notes/tst_conflictcopies.cpp)

# These three are written against POSIX: permission bits, FIFOs, symbolic links, errno values,
# QSaveFile's temporary names there, and helper processes started by their Unix path. In the
# Windows build under wine they would test the harness rather than the store, so they are left
# out there until they have Windows cases of their own; the Win32 branches of the store are run
# by the tests above and by the end-to-end test of voq.exe.
if(WIN32)
    return()
endif()
voq_add_test(tst_hostilefiles FIXTURE voq_test_notes SOURCES notes/tst_hostilefiles.cpp)
# The watcher of a project's file and the store around it, against writers on the timings of this
# system's file notifications; wine's are another matter, not yet looked at.
voq_add_test(tst_projectwatcher FIXTURE voq_test_notes SOURCES notes/tst_projectwatcher.cpp)
voq_add_test(tst_sharedproject FIXTURE voq_test_notes SOURCES notes/tst_sharedproject.cpp)
# What a shared folder holds that the program did not write: links, huge files, stale temporaries.
voq_add_test(tst_hostilefolder FIXTURE voq_test_notes SOURCES notes/tst_hostilefolder.cpp)
voq_add_test(tst_storefailures FIXTURE voq_test_notes SOURCES notes/tst_storefailures.cpp)

# A process of its own that reaches the real store, for a fresh process and for kills.
qt_add_executable(tst_store_helper notes/helper/StoreHelper.cpp
    notes/helper/StoreHelperTexts.h)
target_link_libraries(tst_store_helper PRIVATE voq_notes voq_warnings)
voq_add_test(tst_storeprocesses FIXTURE voq_test_notes
    SOURCES notes/tst_storeprocesses.cpp notes/helper/StoreHelperTexts.h)
target_include_directories(tst_storeprocesses PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/notes)
target_compile_definitions(tst_storeprocesses PRIVATE
    VOQ_STORE_HELPER="$<TARGET_FILE:tst_store_helper>")
add_dependencies(tst_storeprocesses tst_store_helper)

# Two processes with data homes of their own on one project file, as two colleagues' windows.
qt_add_executable(tst_project_helper notes/helper/ProjectHelper.cpp)
target_link_libraries(tst_project_helper PRIVATE voq_notes voq_warnings)
voq_add_test(tst_projectprocesses FIXTURE voq_test_notes SOURCES notes/tst_projectprocesses.cpp)
target_compile_definitions(tst_projectprocesses PRIVATE
    VOQ_PROJECT_HELPER="$<TARGET_FILE:tst_project_helper>")
add_dependencies(tst_projectprocesses tst_project_helper)

# The same through a real sync service: two Syncthing instances on the loopback address. Skips,
# saying why, when Syncthing is not installed.
voq_add_test(tst_syncthing FIXTURE voq_test_notes SOURCES notes/tst_syncthing.cpp)
target_compile_definitions(tst_syncthing PRIVATE
    VOQ_PROJECT_HELPER="$<TARGET_FILE:tst_project_helper>")
add_dependencies(tst_syncthing tst_project_helper)
set_tests_properties(tst_syncthing PROPERTIES TIMEOUT 600 SKIP_REGULAR_EXPRESSION "SKIP   : ")

# DataManager and the projects around the two stores.
voq_add_test(tst_datamanager FIXTURE voq_test_notes SOURCES notes/tst_datamanager.cpp)
voq_add_test(tst_projects FIXTURE voq_test_notes SOURCES notes/tst_projects.cpp)
voq_add_test(tst_sharedtools FIXTURE voq_test_notes SOURCES notes/tst_sharedtools.cpp)
