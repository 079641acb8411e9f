# Install rules of a Windows build: the three programs side by side in one folder (Domarix starts
# the updater and the relay from its own folder), every DLL they load next to them, and Qt's plugins
# in the subfolders Qt looks for them in.
#
#   cmake --install build --prefix C:/Domarix-dist        (cpack makes the setup of the same folder)
#
# The linked DLLs (Qt's, libxlsxwriter's, libmariadb's, OpenSSL's, zlib and, for MinGW, the
# compiler's runtime) are found by CMake's runtime
# dependency search in the bin and lib folders of the prefixes (CMAKE_PREFIX_PATH, the cross build's
# CMAKE_FIND_ROOT_PATH) and of Qt; the system's own DLLs are left out. Qt's plugins are installed by
# name: windeployqt is not used, as it takes every Qt6*.dll for a Qt module (and stops at
# qt6keychain.dll) and is not built for a cross-compiled Qt.
#
# DOMARIX_DEPLOY_EXTRA_FILES names further files to put next to the programs (DLLs loaded at run time
# that nothing links, such as OpenSSL's for Qt's OpenSSL TLS backend).
set(DOMARIX_DEPLOY_EXTRA_FILES "" CACHE STRING "Run-time files to install next to the programs")

# The folders the DLLs are looked for in.
set(domarix_dll_folders "")
foreach(prefix IN LISTS CMAKE_PREFIX_PATH CMAKE_FIND_ROOT_PATH)
    foreach(sub IN ITEMS bin lib lib/mariadb)
        if(IS_DIRECTORY "${prefix}/${sub}")
            list(APPEND domarix_dll_folders "${prefix}/${sub}")
        endif()
    endforeach()
endforeach()
foreach(config IN ITEMS RELEASE RELWITHDEBINFO NONE DEBUG)
    get_target_property(domarix_qt_core Qt6::Core IMPORTED_LOCATION_${config})
    if(domarix_qt_core)
        get_filename_component(domarix_qt_bin "${domarix_qt_core}" DIRECTORY)
        list(APPEND domarix_dll_folders "${domarix_qt_bin}")
        break()
    endif()
endforeach()
if(MINGW)
    # libstdc++-6.dll and libgcc_s_seh-1.dll lie with the compiler's own libraries.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
        OUTPUT_VARIABLE domarix_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${domarix_libstdcxx}")
        get_filename_component(domarix_runtime_folder "${domarix_libstdcxx}" DIRECTORY)
        list(APPEND domarix_dll_folders "${domarix_runtime_folder}")
    endif()
endif()
list(REMOVE_DUPLICATES domarix_dll_folders)

# The search runs at install time (install(CODE): install(TARGETS ... RUNTIME_DEPENDENCIES) refuses a
# cross build); a cross build reads the programs' imports with the cross binutils' objdump.
set(domarix_dependency_tool "")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_HOST_WIN32)
    set(domarix_dependency_tool "
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
        set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")")
endif()
# Only the libraries that come with the programs; everything else is the system's.
set(domarix_shipped_dlls
    "^[Qq][Tt]6" "^(lib)?qt6keychain" "^(lib)?quazip" "^(lib)?xlsxwriter" "^libmariadb" "^lib(ssl|crypto)-3"
    "^zlib" "^libz" "^libbz2" "^libstdc[+][+]" "^libgcc_s" "^libwinpthread")
list(JOIN domarix_shipped_dlls "\" \"" domarix_shipped_dlls_quoted)
list(JOIN domarix_dll_folders "\" \"" domarix_dll_folders_quoted)

install(TARGETS Domarix updater Ferrolink RUNTIME DESTINATION .)
install(CODE "${domarix_dependency_tool}
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES \"$<TARGET_FILE:Domarix>\" \"$<TARGET_FILE:updater>\" \"$<TARGET_FILE:Ferrolink>\"
        RESOLVED_DEPENDENCIES_VAR domarix_dlls
        UNRESOLVED_DEPENDENCIES_VAR domarix_missing
        PRE_INCLUDE_REGEXES \"${domarix_shipped_dlls_quoted}\"
        PRE_EXCLUDE_REGEXES \".*\"
        DIRECTORIES \"${domarix_dll_folders_quoted}\")
    # The names come in lower case (Windows does not tell them apart): on a build machine that does,
    # they are looked up by comparing lower-case names.
    set(domarix_not_found \"\")
    foreach(name IN LISTS domarix_missing)
        set(hit \"\")
        foreach(folder IN ITEMS \"${domarix_dll_folders_quoted}\")
            file(GLOB candidates \"\${folder}/*.dll\" \"\${folder}/*.DLL\")
            foreach(candidate IN LISTS candidates)
                get_filename_component(candidate_name \"\${candidate}\" NAME)
                string(TOLOWER \"\${candidate_name}\" candidate_name)
                if(candidate_name STREQUAL name)
                    set(hit \"\${candidate}\")
                    break()
                endif()
            endforeach()
            if(hit)
                break()
            endif()
        endforeach()
        if(hit)
            list(APPEND domarix_dlls \"\${hit}\")
        else()
            list(APPEND domarix_not_found \"\${name}\")
        endif()
    endforeach()
    if(domarix_not_found)
        message(FATAL_ERROR \"DLLs not found in the prefixes' bin and lib folders: \${domarix_not_found}\")
    endif()
    file(INSTALL \${domarix_dlls} DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
")

# Qt's plugins: the Windows platform, the Vista style, the ODBC driver of the Norvex import, the TLS
# backends and the image formats of the photo gallery.
set(domarix_qt_plugins
    QWindowsIntegrationPlugin platforms
    QWindowsVistaStylePlugin styles
    QODBCDriverPlugin sqldrivers
    QSchannelBackendPlugin tls
    QCertOnlyBackendPlugin tls
    QOpenSslBackendPlugin tls
    QJpegPlugin imageformats
    QGifPlugin imageformats
    QICOPlugin imageformats)
while(domarix_qt_plugins)
    list(POP_FRONT domarix_qt_plugins plugin folder)
    if(TARGET Qt6::${plugin})
        install(FILES $<TARGET_FILE:Qt6::${plugin}> DESTINATION ${folder})
    elseif(plugin STREQUAL "QWindowsIntegrationPlugin")
        message(FATAL_ERROR "Qt has no Windows platform plugin (Qt6::QWindowsIntegrationPlugin)")
    endif()
endwhile()
# Qt's own texts in Russian, looked for in translations/ next to the program (app/QtTranslations.cpp).
get_filename_component(domarix_qt_prefix "${domarix_qt_bin}" DIRECTORY)
find_file(DOMARIX_QTBASE_RU qtbase_ru.qm PATHS "${domarix_qt_prefix}/translations" NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH)
if(DOMARIX_QTBASE_RU)
    install(FILES ${DOMARIX_QTBASE_RU} DESTINATION translations)
else()
    message(WARNING "No qtbase_ru.qm in ${domarix_qt_prefix}/translations: Qt's dialogs will speak English")
endif()
if(DOMARIX_DEPLOY_EXTRA_FILES)
    install(FILES ${DOMARIX_DEPLOY_EXTRA_FILES} DESTINATION .)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsSetup.cmake)
