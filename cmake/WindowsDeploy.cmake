# The cross-build for Windows: after every build, the folder of the programs gets the Qt DLLs,
# plugins and mingw runtime DLLs they import (scripts/windows-deploy.sh), so that each of them
# runs under wine, or on a Windows machine, as it lies.

# Every executable and plugin target defined under dir, recursively.
function(voq_collect_executables dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        voq_collect_executables(${subdir} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_OBJDUMP)
    find_program(CMAKE_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
endif()
# voq_windows_deploy_command(out dir): the command that deploys into dir.
function(voq_windows_deploy_command out dir)
    set(${out} ${PROJECT_SOURCE_DIR}/scripts/windows-deploy.sh ${dir} ${VOQ_QT_MINGW}
        ${CMAKE_OBJDUMP} ${CMAKE_CXX_COMPILER} PARENT_SCOPE)
endfunction()

voq_collect_executables(${PROJECT_SOURCE_DIR} voq_executables)
voq_windows_deploy_command(deploy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_custom_target(voq_windows_deploy ALL
    COMMAND ${deploy}
    COMMENT "Copying the Qt and mingw DLLs beside the Windows programs"
    VERBATIM)
add_dependencies(voq_windows_deploy ${voq_executables})
