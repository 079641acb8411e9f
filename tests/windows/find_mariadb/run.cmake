# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DLAYOUT=vcpkg|connector|none -P run.cmake
# Lays out a prefix the way the named distribution of libmariadb does and configures the project of
# this folder against it: it must find the library, except in the layout without headers.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
if(LAYOUT STREQUAL "vcpkg")
    file(WRITE "${prefix}/include/mysql/mysql.h" "")
    file(WRITE "${prefix}/lib/libmariadb.a" "")
elseif(LAYOUT STREQUAL "connector")
    file(WRITE "${prefix}/include/mariadb/mysql.h" "")
    file(WRITE "${prefix}/lib/mariadb/libmariadb.a" "")
elseif(LAYOUT STREQUAL "none")
    file(WRITE "${prefix}/lib/libmariadb.a" "")
else()
    message(FATAL_ERROR "unknown layout ${LAYOUT}")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/windows/find_mariadb" -B "${WORK_DIR}/build"
            -DDOMARIX_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_PREFIX_PATH=${prefix}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(LAYOUT STREQUAL "none")
    if(result EQUAL 0)
        message(FATAL_ERROR "found libmariadb without its headers:\n${output}")
    endif()
elseif(NOT result EQUAL 0 OR NOT output MATCHES "libmariadb: ${prefix}/")
    message(FATAL_ERROR "libmariadb not found in the ${LAYOUT} layout:\n${output}")
endif()
