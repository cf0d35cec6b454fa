# Run by cmake -P after a test executable is linked (see
# gearhaven_discover_tests in tests/CMakeLists.txt). Lists the executable's
# GoogleTest cases and writes the ctest file that registers them: one ctest
# test for each suite, whose cases run in one process, and one for each case
# of the suites whose name ALONE matches. Starting a process that opens a
# display and loads the game's data takes about half a second of processor
# time under the sanitizers, more than most cases need for themselves; the
# long cases stay alone so that ctest can spread them over the cores.
#
# Takes: EXECUTABLE, TARGET, OUTPUT, WORKING_DIRECTORY, LABELS, TIMEOUT and
# ALONE (a regular expression; empty when every suite is grouped).
# Leaves <TARGET>_TESTS as the list of the registered names.
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests
    WORKING_DIRECTORY ${WORKING_DIRECTORY}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${errors}")
endif()

# The listing names a suite on a line of its own ending in a full stop, then
# its cases indented by two spaces; a parameterised one is followed by a
# comment giving the parameter.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite)
set(suites)
foreach(line IN LISTS lines)
    string(REGEX REPLACE " +#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
        set(suite ${CMAKE_MATCH_1})
        list(APPEND suites ${suite})
        set(cases_of_${suite})
    elseif(line MATCHES "^  ([^ ]+)$" AND suite)
        list(APPEND cases_of_${suite} ${CMAKE_MATCH_1})
    endif()
endforeach()

set(script "")
set(names)
# register(<name> <filter> [<properties>...])
function(register name filter)
    list(JOIN ARGN " " properties)
    string(APPEND script
        "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
        " LABELS [==[${LABELS}]==] TIMEOUT ${TIMEOUT} ${properties})\n")
    set(script "${script}" PARENT_SCOPE)
    set(names ${names} ${name} PARENT_SCOPE)
endfunction()

foreach(suite IN LISTS suites)
    if(suite MATCHES "^DISABLED_")
        continue()
    endif()
    set(cases)
    foreach(case IN LISTS cases_of_${suite})
        if(NOT case MATCHES "^DISABLED_")
            list(APPEND cases ${case})
        endif()
    endforeach()
    if(NOT cases)
        continue()
    endif()
    if(ALONE AND suite MATCHES "${ALONE}")
        foreach(case IN LISTS cases)
            register(${suite}.${case} ${suite}.${case})
        endforeach()
    else()
        # A suite of many cases starts before the small ones: it takes the
        # longest.
        list(LENGTH cases count)
        register(${suite} ${suite}.* COST ${count})
    endif()
endforeach()

string(APPEND script "set(${TARGET}_TESTS [==[${names}]==])\n")
file(WRITE ${OUTPUT} "${script}")
