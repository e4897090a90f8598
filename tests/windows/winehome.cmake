# Wine writes into its user's home: menu entries and icons for what a prefix installs, and links
# from the prefix's Documents, Desktop and other folders to the home's own. So every prefix of the
# tests gets a home of its own beside it, <prefix>-home, and no run under wine reaches the user's.
# Included by the build, for the tests' environment, and by the scripts that make a prefix.

# The variables that put wine into the home of `prefix`, as NAME=value items for a test's
# ENVIRONMENT.
function(voq_wine_home_environment out prefix)
    set(home ${prefix}-home)
    set(${out} HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
        XDG_CACHE_HOME=${home}/.cache PARENT_SCOPE)
endfunction()

# In a script: makes the home of `prefix` afresh and points this process and wine at it.
function(voq_enter_wine_home prefix)
    file(REMOVE_RECURSE ${prefix}-home)
    file(MAKE_DIRECTORY ${prefix}-home)
    voq_wine_home_environment(variables ${prefix})
    foreach(variable ${variables})
        string(FIND ${variable} "=" at)
        string(SUBSTRING ${variable} 0 ${at} name)
        math(EXPR at "${at} + 1")
        string(SUBSTRING ${variable} ${at} -1 value)
        set(ENV{${name}} ${value})
    endforeach()
endfunction()
