# Finds the MariaDB client library (MariaDB Connector/C, libmariadb) and defines the imported target
# LibMariaDB::LibMariaDB.
#
# With pkg-config where there is one (Debian, the Windows cross build's toolchain folder), else by its
# header and library under CMAKE_PREFIX_PATH: Connector/C installs its headers into include/mariadb,
# vcpkg's port into include/mysql; the sources include <mysql.h> from either. MARIADB_INCLUDE_DIR and
# MARIADB_LIBRARY may be set by hand.
if(NOT LIBMARIADB_NO_PKG_CONFIG)
    find_package(PkgConfig QUIET)
endif()
if(PKG_CONFIG_FOUND)
    pkg_check_modules(MARIADB QUIET IMPORTED_TARGET libmariadb)
endif()
if(TARGET PkgConfig::MARIADB)
    set(LibMariaDB_FOUND TRUE)
    if(NOT TARGET LibMariaDB::LibMariaDB)
        add_library(LibMariaDB::LibMariaDB INTERFACE IMPORTED)
        target_link_libraries(LibMariaDB::LibMariaDB INTERFACE PkgConfig::MARIADB)
    endif()
    return()
endif()

find_path(MARIADB_INCLUDE_DIR mysql.h PATH_SUFFIXES mariadb include/mariadb mysql include/mysql)
find_library(MARIADB_LIBRARY NAMES mariadb libmariadb PATH_SUFFIXES mariadb lib/mariadb)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibMariaDB REQUIRED_VARS MARIADB_LIBRARY MARIADB_INCLUDE_DIR
    REASON_FAILURE_MESSAGE "set MARIADB_INCLUDE_DIR and MARIADB_LIBRARY, or CMAKE_PREFIX_PATH")
if(LibMariaDB_FOUND AND NOT TARGET LibMariaDB::LibMariaDB)
    add_library(LibMariaDB::LibMariaDB UNKNOWN IMPORTED)
    set_target_properties(LibMariaDB::LibMariaDB PROPERTIES
        IMPORTED_LOCATION "${MARIADB_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${MARIADB_INCLUDE_DIR}")
endif()
