# Build speed: one precompiled header of the common Qt headers for every C++ target (and one with
# QtTest for the test programs), the libraries compiled as unity sources (several sources of a
# library in one compiler run), and programs linked by gold (a fifth of the time of the default
# linker for the hundred test programs).
#
# Parsing Qt's headers is most of the time a source of this project takes to compile, and every
# compiler run has a fixed cost of its own (the precompiled header alone is read in about a second).
# The header is built once, by domarix_pch, and the other targets reuse it: a precompiled header
# per target would cost more to build than it saves. GCC takes a precompiled header only where the
# options that matter are the same; -Winvalid-pch says when a target cannot use it (it then reads
# the header as text and builds as before).

option(DOMARIX_PRECOMPILED_HEADERS "Compile the common Qt headers once for all targets" ON)
# Off on Windows (like the POSIX parts), where <windows.h> macros would reach the sources batched
# after the ones that use it.
option(DOMARIX_UNITY_LIBRARIES "Compile the sources of each library in batches" ${domarix_posix_parts_default})

function(domarix_speed_up_build)
    domarix_collect_targets(targets ${PROJECT_SOURCE_DIR})
    set(gold OFF)
    if(NOT MSVC AND NOT APPLE)
        include(CheckLinkerFlag)
        check_linker_flag(CXX -fuse-ld=gold DOMARIX_HAVE_GOLD)
        set(gold ${DOMARIX_HAVE_GOLD})
    endif()
    set(pch OFF)
    if(DOMARIX_PRECOMPILED_HEADERS AND NOT MSVC)
        set(pch ON)
        add_library(domarix_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/PrecompiledQt.cpp)
        # Only QtCore's definitions: GCC takes the header only where every macro defined while it
        # was built is defined alike, and a target that links QtCore alone has no QT_GUI_LIB.
        target_link_libraries(domarix_pch PRIVATE Qt6::Core)
        foreach(module IN ITEMS Gui Widgets Sql)
            target_include_directories(domarix_pch SYSTEM PRIVATE
                $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        endforeach()
        target_precompile_headers(domarix_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/PrecompiledQt.h)
        target_compile_options(domarix_pch PRIVATE -Winvalid-pch)
        if(TARGET Qt6::Test)
            domarix_add_test_pch()
        endif()
    endif()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        if(gold AND type MATCHES "^(SHARED_LIBRARY|EXECUTABLE)$")
            target_link_options(${target} PRIVATE -fuse-ld=gold)
        endif()
        if(DOMARIX_UNITY_LIBRARIES AND type STREQUAL "STATIC_LIBRARY")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
        endif()
        get_target_property(test_program ${target} DOMARIX_TEST_PROGRAM)
        if(test_program)
            # A test program's own code runs once per test: it is built without optimization (the
            # libraries it tests keep theirs).
            target_compile_options(${target} PRIVATE -O0)
        endif()
        # A Windows GUI program's sources are compiled with QT_NEEDS_QMAIN (Qt's entry point), which
        # the shared header was not: they go without it (one main.cpp each).
        get_target_property(win32_gui ${target} WIN32_EXECUTABLE)
        if(pch AND NOT win32_gui)
            if(test_program)
                target_precompile_headers(${target} REUSE_FROM domarix_test_pch)
            else()
                target_precompile_headers(${target} REUSE_FROM domarix_pch)
            endif()
            target_compile_options(${target} PRIVATE -Winvalid-pch)
            if(type STREQUAL "EXECUTABLE")
                # A program's moc output is included by its sources (tests include their .moc):
                # the file AUTOMOC compiles for it is empty, and reading the header would be most
                # of its cost.
                get_target_property(binary_dir ${target} BINARY_DIR)
                set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()

# The header of the test programs: the common one with QtTest, built with their options and their Qt
# modules (see domarix_add_test).
function(domarix_add_test_pch)
    # QtTest's headers depend on the folders it names to each test program (for QFINDTESTDATA,
    # which no test uses): one pair of folders for all lets them share the header.
    set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS
        QT_TESTLIB_LIB "QT_TESTCASE_BUILDDIR=\"${CMAKE_BINARY_DIR}\"" "QT_TESTCASE_SOURCEDIR=\"${PROJECT_SOURCE_DIR}\"")
    add_library(domarix_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/PrecompiledQt.cpp)
    target_link_libraries(domarix_test_pch PRIVATE Qt6::Widgets Qt6::Sql Qt6::Network Qt6::Test)
    target_precompile_headers(domarix_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/PrecompiledQt.h <QtTest/QTest>)
    target_compile_options(domarix_test_pch PRIVATE -O0 -Winvalid-pch)
endfunction()

# The targets defined in DIR and the folders below it.
function(domarix_collect_targets out dir)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        domarix_collect_targets(below ${sub})
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
