# The Windows setup, made by CPack with NSIS (Debian's nsis makes it on Linux too):
# Domarix_<version>_setup.exe, the file the updater downloads and opens.
#
# It installs per machine into Program Files (64-bit), closes Domarix and the relay of the user who
# runs it first (asked to close, then ended), writes the release key the updater trusts to
# HKLM\Software\Velmont\Domarix\Updater in the 64-bit registry view (when DOMARIX_RELEASE_PUBLIC_KEY
# is given; else the updater's built-in key counts), runs silently with /S, and comes with an
# uninstaller that leaves each user's own settings (HKCU) alone.
set(DOMARIX_RELEASE_PUBLIC_KEY "" CACHE STRING
    "Hex of the Ed25519 public key the setup writes for the updater (empty: the built-in key)")
if(DOMARIX_RELEASE_PUBLIC_KEY AND NOT DOMARIX_RELEASE_PUBLIC_KEY MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "DOMARIX_RELEASE_PUBLIC_KEY must be hex digits")
endif()

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Domarix)
set(CPACK_PACKAGE_VENDOR Velmont)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Domarix")
set(CPACK_PACKAGE_FILE_NAME "Domarix_${PROJECT_VERSION}_setup")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Domarix)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Domarix)
set(CPACK_PACKAGE_EXECUTABLES Domarix Domarix)
# The programs are in the installation folder itself (CPack's shortcuts and the finish page's "run"
# would look in bin\).
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Domarix)
set(CPACK_NSIS_DISPLAY_NAME Domarix)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME Domarix.exe)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN Domarix.exe)
# No license page (CPack would show its placeholder text, "No license provided").
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)

# (CPack writes these commands into its configuration file unescaped, which reads them again:
# backslashes and double quotes are escaped once more.)
# Closes the programs of this session only: on a terminal server the others' keep running (their
# files in use are what the updater moves aside). taskkill without /F asks the windows to close.
set(domarix_close_programs [=[
  System::Call 'kernel32::GetCurrentProcessId() i .r0'
  System::Call 'kernel32::ProcessIdToSessionId(i r0, *i .r1)'
  nsExec::Exec '$SYSDIR\\taskkill.exe /FI \"SESSION eq $1\" /IM Domarix.exe'
  Sleep 1500
  nsExec::Exec '$SYSDIR\\taskkill.exe /F /FI \"SESSION eq $1\" /IM Domarix.exe'
  nsExec::Exec '$SYSDIR\\taskkill.exe /F /FI \"SESSION eq $1\" /IM Ferrolink.exe'
  Sleep 500
]=])
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "${domarix_close_programs}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${domarix_close_programs}")
if(DOMARIX_RELEASE_PUBLIC_KEY)
    string(APPEND CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  SetRegView 64
  WriteRegStr HKLM 'Software\\\\Velmont\\\\Domarix\\\\Updater' 'PublicKey' '${DOMARIX_RELEASE_PUBLIC_KEY}'
  SetRegView lastused
")
    string(APPEND CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  SetRegView 64
  DeleteRegValue HKLM 'Software\\\\Velmont\\\\Domarix\\\\Updater' 'PublicKey'
  DeleteRegKey /ifempty HKLM 'Software\\\\Velmont\\\\Domarix\\\\Updater'
  SetRegView lastused
")
endif()
include(CPack)
