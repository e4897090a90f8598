# Tests of this area: the preference store and the notes kept in it.
voq_add_test(tst_preferencestore
    SOURCES store/tst_preferencestore.cpp
    LIBS voq_platform)
voq_add_test(tst_datamanager
    SOURCES store/tst_datamanager.cpp
    LIBS voq_tools)
voq_add_test(tst_jsonobjecttext
    SOURCES store/tst_jsonobjecttext.cpp
    LIBS voq_platform)
voq_add_test(tst_hostilefiles
    SOURCES store/tst_hostilefiles.cpp
    LIBS voq_platform)
voq_add_test(tst_storefailures
    SOURCES store/tst_storefailures.cpp
    LIBS voq_platform)

# A process of its own that reaches the real store, for a fresh process and for kills.
qt_add_executable(tst_store_helper store/helper/StoreHelper.cpp store/helper/StoreHelperTexts.h)
target_link_libraries(tst_store_helper PRIVATE voq_platform voq_warnings)
voq_add_test(tst_storeprocesses
    SOURCES store/tst_storeprocesses.cpp store/helper/StoreHelperTexts.h
    LIBS voq_platform)
target_include_directories(tst_storeprocesses PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/store)
target_compile_definitions(tst_storeprocesses PRIVATE
    VOQ_STORE_HELPER="$<TARGET_FILE:tst_store_helper>")
add_dependencies(tst_storeprocesses tst_store_helper)
