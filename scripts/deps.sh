#!/usr/bin/env bash
# Installs the Debian packages Domarix needs to build, run and test. Does nothing when all are there.
set -euo pipefail

PACKAGES=(
    cmake g++ make pkg-config python3
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-mysql libqt6sql6-odbc libmariadb-dev
    libquazip1-qt6-dev libxlsxwriter-dev libssl-dev qtkeychain-qt6-dev zlib1g-dev
    unixodbc-dev tdsodbc odbc-mariadb
    mariadb-server mariadb-client tinyproxy xvfb xauth openssl
    dbus-daemon gnome-keyring
    g++-mingw-w64-x86-64-posix  # the compile check of the Windows branches (tests/windows)
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Keep the distribution's MariaDB service from starting: the portal runs its own private server.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
