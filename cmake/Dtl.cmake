# The word comparison of a note's versions uses dtl, a header-only diff library (Debian's
# libdtl-dev, vcpkg's dtl). The target voq_dtl carries its include directory, and nothing else:
# a cross build gets a directory of its own holding only dtl's headers, copied from the host,
# so no other header of the host's /usr/include can reach the Windows compiler.
find_path(VOQ_DTL_INCLUDE_DIR dtl/dtl.hpp DOC "The directory holding dtl/dtl.hpp")
if(NOT VOQ_DTL_INCLUDE_DIR AND CMAKE_CROSSCOMPILING)
    find_path(VOQ_DTL_HOST_INCLUDE_DIR dtl/dtl.hpp PATHS /usr/include /usr/local/include
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
        DOC "The host's dtl headers, copied for a cross build")
    if(VOQ_DTL_HOST_INCLUDE_DIR)
        set(dtl_copy "${PROJECT_BINARY_DIR}/deps/dtl/include")
        file(GLOB dtl_headers "${VOQ_DTL_HOST_INCLUDE_DIR}/dtl/*.hpp")
        file(COPY ${dtl_headers} DESTINATION "${dtl_copy}/dtl")
        set(VOQ_DTL_INCLUDE_DIR "${dtl_copy}" CACHE PATH "The directory holding dtl/dtl.hpp" FORCE)
    endif()
endif()
if(NOT VOQ_DTL_INCLUDE_DIR)
    message(FATAL_ERROR "dtl's headers (dtl/dtl.hpp) were not found: install libdtl-dev "
        "(scripts/install-deps.sh) or vcpkg's dtl, or set VOQ_DTL_INCLUDE_DIR")
endif()
add_library(voq_dtl INTERFACE)
# A system directory: its headers' warnings are dtl's, not ours.
target_include_directories(voq_dtl SYSTEM INTERFACE "${VOQ_DTL_INCLUDE_DIR}")
