# Install rules of a Windows build: the three programs side by side in one folder (Domarix starts
# the updater and the relay from its own folder), the Qt libraries and plugins put next to them by
# windeployqt, and the DLLs of the other libraries.
#
#   cmake --install build --prefix C:/Domarix-dist
#
# DOMARIX_DEPLOY_EXTRA_FILES names DLLs that no program links but that are loaded at run time:
# the OpenSSL libraries (loaded by Qt's TLS backend). libmariadb.dll, which Domarix links, comes with
# the runtime dependencies when its folder is on CMAKE_PREFIX_PATH or PATH; else name it here too,
# e.g. -DDOMARIX_DEPLOY_EXTRA_FILES="C:/mariadb/lib/libmariadb.dll;C:/openssl/bin/libssl-3-x64.dll;C:/openssl/bin/libcrypto-3-x64.dll".
set(DOMARIX_DEPLOY_EXTRA_FILES "" CACHE STRING "Run-time DLLs to install next to the programs")

install(TARGETS Domarix updater Ferrolink
    RUNTIME_DEPENDENCIES
        # The libraries of QuaZip, QtKeychain, libxlsxwriter, libmariadb, OpenSSL and zlib; the system's own
        # and Qt's (windeployqt's part) are left out.
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^Qt6"
        POST_EXCLUDE_REGEXES ".*[Ss]ystem32/.*" ".*[Ww]in[Ss]x[Ss]/.*"
        DIRECTORIES ${CMAKE_PREFIX_PATH} $ENV{PATH}
    RUNTIME DESTINATION .)
if(DOMARIX_DEPLOY_EXTRA_FILES)
    install(FILES ${DOMARIX_DEPLOY_EXTRA_FILES} DESTINATION .)
endif()

get_target_property(domarix_qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(domarix_qt_bin "${domarix_qmake}" DIRECTORY)
find_program(WINDEPLOYQT_EXECUTABLE windeployqt HINTS "${domarix_qt_bin}" REQUIRED)
# The Qt libraries, the platform and style plugins and the SQL driver plugins (QMYSQL, QODBC).
install(CODE "
    execute_process(
        COMMAND \"${WINDEPLOYQT_EXECUTABLE}\" --dir \"\${CMAKE_INSTALL_PREFIX}\" --no-translations
                --no-system-d3d-compiler --no-opengl-sw --compiler-runtime
                \"\${CMAKE_INSTALL_PREFIX}/Domarix.exe\" \"\${CMAKE_INSTALL_PREFIX}/updater.exe\"
                \"\${CMAKE_INSTALL_PREFIX}/Ferrolink.exe\"
        COMMAND_ERROR_IS_FATAL ANY)
")
