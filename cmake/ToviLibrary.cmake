# tovi_warnings (<target>)
# The warnings every target of ours compiles with (JUCE's own sources are built with -w in
# tovi_juce); TOVI_WERROR makes them errors.
function (tovi_warnings target)
    target_compile_options (${target} PRIVATE
        -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wunused
        -Wnull-dereference)
    # ThreadSanitizer's instrumentation makes GCC see null dereferences in libstdc++'s streambuf.
    if (TOVI_TSAN)
        target_compile_options (${target} PRIVATE -Wno-null-dereference)
    endif()
    if (TOVI_WERROR)
        target_compile_options (${target} PRIVATE -Werror)
    endif()
endfunction()

# tovi_add_library (<name> [DEPENDS <targets>...])
# One static library per source folder: every .cpp below the folder of the calling CMakeLists.
function (tovi_add_library name)
    cmake_parse_arguments (ARG "" "" "DEPENDS" ${ARGN})
    file (GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file (GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)

    # A folder of templates only is an interface library.
    if (NOT sources)
        add_library (tovi_${name} INTERFACE ${headers})
        target_include_directories (tovi_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries (tovi_${name} INTERFACE ${ARG_DEPENDS})
        return()
    endif()

    add_library (tovi_${name} STATIC ${sources} ${headers})
    target_include_directories (tovi_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries (tovi_${name} PUBLIC ${ARG_DEPENDS})
    tovi_warnings (tovi_${name})
endfunction()

# tovi_test_run_needs (<program> <targets>...)
# What a test program starts or loads when it runs (plug-ins, programs, the package): built before
# it, unless TOVI_TEST_RUN_DEPENDENCIES is OFF in a build that only compiles the tests (ninja
# builds a target's dependencies before any of its objects).
function (tovi_test_run_needs program)
    if (TOVI_TEST_RUN_DEPENDENCIES)
        add_dependencies (${program} ${ARGN})
    endif()
endfunction()

# tovi_register_tests (<program> <name> [ISOLATED <patterns>...] [PROPERTIES <property> <value>...])
# Registers a GoogleTest program with ctest. With TOVI_TEST_SHARDS > 0, as <name>.<shard> for
# each shard: every process runs its share of the program's cases (GoogleTest's own sharding), so
# starting a sanitized program with JUCE is paid a few times per program, not once per case. With
# 0, and for the cases ISOLATED names (GoogleTest filter patterns), each case is a ctest test of its
# own. Each test asks for an X server of its own (tools/run-with-displays), so that no other test
# takes its keyboard focus; without a resource file ctest ignores the request. PROPERTIES go on
# every test (single values only).
function (tovi_register_tests program name)
    cmake_parse_arguments (ARG "" "" "ISOLATED;PROPERTIES" ${ARGN})
    set (discovery DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 RESOURCE_GROUPS displays:1 ${ARG_PROPERTIES})

    if (NOT TOVI_TEST_SHARDS GREATER 0)
        gtest_discover_tests (${program} TEST_PREFIX ${name}. ${discovery})
        return()
    endif()

    set (arguments --gtest_brief=1)

    if (ARG_ISOLATED)
        list (JOIN ARG_ISOLATED ":" isolated)
        list (APPEND arguments --gtest_filter=-${isolated})
        gtest_discover_tests (${program} TEST_PREFIX ${name}. TEST_FILTER ${isolated} ${discovery})
    endif()

    math (EXPR last "${TOVI_TEST_SHARDS} - 1")
    foreach (shard RANGE ${last})
        add_test (NAME ${name}.${shard} COMMAND ${program} ${arguments})
        set_tests_properties (${name}.${shard} PROPERTIES
            ENVIRONMENT_MODIFICATION "GTEST_TOTAL_SHARDS=set:${TOVI_TEST_SHARDS};GTEST_SHARD_INDEX=set:${shard}"
            TIMEOUT 900 RESOURCE_GROUPS displays:1 ${ARG_PROPERTIES})
    endforeach()
endfunction()

# tovi_add_test (<name> DEPENDS <targets>... [LABELS <labels>...] [ISOLATED <patterns>...]
#                [PROPERTIES <property> <value>...])
# One GoogleTest program per test folder: every .cpp below the folder of the calling CMakeLists.
# Programs labelled threading also belong to the target tovi_threading_tests. ISOLATED and
# PROPERTIES: see tovi_register_tests (labels: see below).
function (tovi_add_test name)
    cmake_parse_arguments (ARG "" "" "DEPENDS;LABELS;ISOLATED;PROPERTIES" ${ARGN})
    file (GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable (tovi_${name}_tests ${sources})
    target_link_libraries (tovi_${name}_tests PRIVATE tovi_test_support ${ARG_DEPENDS})
    target_include_directories (tovi_${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    tovi_warnings (tovi_${name}_tests)
    # The labels go on the folder: gtest_discover_tests passes a list property on as separate
    # words, which kept only the first label (and lost the timeout after it).
    set_property (DIRECTORY APPEND PROPERTY LABELS ${name} ${ARG_LABELS})

    # A timing test measures from its own start: a case before it in the same process leaves
    # timers running and the mouse where it was.
    if ("timing" IN_LIST ARG_LABELS)
        set (TOVI_TEST_SHARDS 0)
    endif()

    tovi_register_tests (tovi_${name}_tests ${name} ISOLATED ${ARG_ISOLATED} PROPERTIES ${ARG_PROPERTIES})

    # The ThreadSanitizer build makes only these (cmake --build ... --target tovi_threading_tests).
    if ("threading" IN_LIST ARG_LABELS)
        add_dependencies (tovi_threading_tests tovi_${name}_tests)
    endif()
endfunction()
