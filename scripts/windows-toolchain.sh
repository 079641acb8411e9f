#!/usr/bin/env bash
# Builds the Windows (x86_64, MinGW-w64 posix threads) libraries Domarix links, from Debian's
# own source packages, into a cache folder outside the checkout:
#
#   $DOMARIX_WIN_CACHE/win-toolchain-<key>/prefix   headers, import libraries, DLLs, Qt
#
# The key names the versions of every source package and of the cross compiler, so a new
# version builds a new folder and an unchanged one is reused. Each part leaves a stamp when it
# is done; a run that stopped resumes at the first part without one.
#
#   scripts/windows-toolchain.sh            build what is missing, print the prefix at the end
#   scripts/windows-toolchain.sh --prefix   only print the prefix (nothing is built)
#   scripts/windows-toolchain.sh --no-apt   skip the apt step (packages already there)
#
# Environment: DOMARIX_WIN_CACHE (default ~/.cache/domarix), JOBS (default: number of cores),
# PARTS (only these parts, e.g. "openssl mariadb").
set -euo pipefail
# A failure inside $(...) stops the run too.
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/.." && pwd)
cache_root=${DOMARIX_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/domarix}
jobs=${JOBS:-$(nproc)}
# Raised when the recipe below changes in a way that needs a rebuild of everything.
recipe=1

only_prefix=0
use_apt=1
for arg in "$@"; do
    case $arg in
    --prefix) only_prefix=1 ;;
    --no-apt) use_apt=0 ;;
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
    esac
done

# Debian source packages (or binary packages naming them) the toolchain is made from.
sources=(qt6-base openssl libmariadb-dev libxlsxwriter)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_get() { "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"; }

log() { printf '[%(%H:%M:%S)T] %s\n' -1 "$*"; }
# Names the part that stopped the run.
current_part=""
trap 'rc=$?; [ $rc -eq 0 ] || log "${current_part:-toolchain}: FAILED (exit $rc)"' EXIT

ensure_apt() {
    local src_list=/etc/apt/sources.list.d/debian-src.sources
    if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
        log "adding Debian's deb-src entries ($src_list)"
        "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        apt_get update -qq
    fi
    local pkgs=(dpkg-dev cmake ninja-build perl pkg-config
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        mingw-w64-tools libz-mingw-w64-dev
        qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-translations-l10n
        nsis wine wine64 xvfb xauth x11-utils xdotool imagemagick)
    # The setup NSIS makes is a 32-bit program: Wine runs it with wine32, an i386 package.
    if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
        log "apt: adding the i386 architecture (wine32 for the 32-bit setup)"
        "${sudo_cmd[@]}" dpkg --add-architecture i386
        apt_get update -qq
    fi
    pkgs+=(wine32:i386)
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        log "apt: installing ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# (The readers below take their whole input: one that stops early would end the writer by SIGPIPE,
# which pipefail counts as a failure.)
src_version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ && !v {v = $2} END {print v}'; }

toolchain_key() {
    local text="recipe $recipe"
    for s in "${sources[@]}"; do text+=" $s=$(src_version "$s")"; done
    text+=" gcc=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null)"
    text+=" zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null)"
    echo "qt$(src_version qt6-base | sed 's/[+~-].*//')-$(printf '%s' "$text" | sha256sum | cut -c1-10)"
}

# Fetches a Debian source package into the folder (extra apt-get arguments after it, such as
# --download-only). Tries the versions apt knows, newest first: a mirror may lack the newest's files.
download_source() {
    local pkg=$1 dir=$2 version
    shift 2
    for version in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
        rm -rf "${dir:?}"/*
        if (cd "$dir" && apt-get source -qq "$@" "$pkg=$version" >"$dir.apt.log" 2>&1); then
            return 0
        fi
    done
    echo "apt-get source $pkg failed:" >&2
    grep '^E:' "$dir.apt.log" >&2 || cat "$dir.apt.log" >&2
    return 1
}

# Unpacks a Debian source package (with Debian's patches) and prints its folder.
fetch_source() {
    local pkg=$1 dir="$root/src/$1"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        download_source "$pkg" "$dir"
        touch "$dir/.unpacked"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d | sed -n 1p
}

# Runs one part unless its stamp exists; prints and records how long it took. A part named in
# PARTS (when set) only; two runs at once build a part once (the second waits for the first).
part() {
    local name=$1
    shift
    if [ -n "${PARTS:-}" ] && [[ " $PARTS " != *" $name "* ]]; then
        return 0
    fi
    local lock
    exec {lock}>"$root/stamps/.$name.lock"
    flock "$lock"
    if [ -f "$root/stamps/$name" ]; then
        log "$name: done before ($(cat "$root/stamps/$name"))"
    else
        log "$name: building"
        local start=$SECONDS
        current_part=$name
        "$@"
        current_part=
        local took=$((SECONDS - start))
        printf '%dm%02ds\n' $((took / 60)) $((took % 60)) >"$root/stamps/$name"
        log "$name: done in $(cat "$root/stamps/$name")"
    fi
    exec {lock}>&-
}

cmake_part() { # name source-dir [cmake args...]
    local name=$1 src=$2
    shift 2
    local build="$root/build/$name"
    cmake -S "$src" -B "$build" "${cmake_cross[@]}" "$@" >"$root/build/$name.configure.log" 2>&1 ||
        { tail -40 "$root/build/$name.configure.log" >&2; return 1; }
    cmake --build "$build" -j "$jobs" >"$root/build/$name.build.log" 2>&1 ||
        { grep -E -m20 'error|Error' "$root/build/$name.build.log" >&2; tail -20 "$root/build/$name.build.log" >&2; return 1; }
    cmake --install "$build" >"$root/build/$name.install.log" 2>&1
}

build_qtbase() {
    local src
    src=$(fetch_source qt6-base)
    # Debian's source has no wintab (tablet) headers and no bundled SQLite; the windows
    # platform plugin of 6.4 needs OpenGL, loaded dynamically.
    cmake_part qtbase "$src" "${host_qt[@]}" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
        -DINPUT_opengl=dynamic -DFEATURE_tabletevent=OFF \
        -DFEATURE_sql=ON -DFEATURE_sql_odbc=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_mysql=OFF \
        -DFEATURE_sql_psql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
        -DFEATURE_schannel=ON -DFEATURE_openssl=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_testlib=ON -DFEATURE_jpeg=ON -DFEATURE_style_windowsvista=ON
}

build_openssl() {
    local src
    src=$(fetch_source openssl)
    local build="$root/build/openssl"
    rm -rf "$build" && cp -a "$src" "$build"
    (
        cd "$build"
        ./Configure mingw64 shared no-tests --prefix="$prefix" --libdir=lib \
            CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
            RANLIB=x86_64-w64-mingw32-ranlib RC=x86_64-w64-mingw32-windres >"$root/build/openssl.configure.log" 2>&1 ||
            { tail -20 "$root/build/openssl.configure.log" >&2; exit 1; }
        # The libraries only: the openssl program is not needed.
        make -j "$jobs" build_libs >"$root/build/openssl.build.log" 2>&1 ||
            { tail -30 "$root/build/openssl.build.log" >&2; exit 1; }
        make install_dev install_runtime_libs >"$root/build/openssl.install.log" 2>&1
    )
}

build_mariadb() {
    # Connector/C is the libmariadb folder of Debian's mariadb source; only that folder is
    # unpacked (the server is not needed).
    local dir="$root/src/mariadb"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        download_source libmariadb-dev "$dir" --download-only
        local orig
        orig=$(ls "$dir"/mariadb_*.orig.tar.* | sed -n 1p)
        tar -C "$dir" -xf "$orig" --wildcards '*/libmariadb/*'
        touch "$dir/.unpacked"
    fi
    local src
    src=$(find "$dir" -mindepth 2 -maxdepth 2 -type d -name libmariadb | sed -n 1p)
    # The authentication plugins a MariaDB or MySQL server may ask for are built into the library:
    # loaded ones would be looked for in a folder named at build time.
    cmake_part mariadb "$src" -DWITH_SSL=SCHANNEL -DWITH_EXTERNAL_ZLIB=ON -DWITH_UNIT_TESTS=OFF \
        -DWITH_CURL=OFF -DCLIENT_PLUGIN_REMOTE_IO=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF \
        -DCLIENT_PLUGIN_DIALOG=STATIC -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=STATIC \
        -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC \
        -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DINSTALL_PLUGINDIR=lib/mariadb/plugin
}

build_xlsxwriter() {
    local src
    src=$(fetch_source libxlsxwriter)
    # The packager opens the workbook with minizip's Win32 file functions on every Windows compiler,
    # but the CMake file compiles them for MSVC only.
    perl -0pi -e 's/if\(MSVC\)(\s*list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32\.c\))/if(WIN32)$1/' \
        "$src/CMakeLists.txt"
    grep -q 'if(WIN32)' "$src/CMakeLists.txt"
    cmake_part xlsxwriter "$src" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
}

main() {
    [ $use_apt -eq 1 ] && [ $only_prefix -eq 0 ] && ensure_apt

    root="$cache_root/win-toolchain-$(toolchain_key)"
    prefix="$root/prefix"
    if [ $only_prefix -eq 1 ]; then
        echo "$prefix"
        exit 0
    fi
    mkdir -p "$root/src" "$root/build" "$root/stamps" "$prefix"
    log "toolchain folder: $root"
    printf '%s\n' "${sources[@]}" | while read -r s; do echo "$s $(src_version "$s")"; done >"$root/versions.txt"

    toolchain_file="$repo/cmake/MinGW-w64-x86_64.cmake"
    export DOMARIX_WIN_PREFIX="$prefix"
    host_qt=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
    cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DDOMARIX_WIN_PREFIX="$prefix"
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

    total=$SECONDS
    part qtbase build_qtbase
    part openssl build_openssl
    part mariadb build_mariadb
    part xlsxwriter build_xlsxwriter
    # The compiler's runtime DLLs and zlib, gathered where the deploy step looks for DLLs.
    mkdir -p "$prefix/bin"
    for dll in /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libstdc++-6.dll /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libgcc_s_seh-1.dll \
        /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll /usr/x86_64-w64-mingw32/lib/zlib1.dll; do
        [ -f "$dll" ] && cp -u "$dll" "$prefix/bin/"
    done
    # Qt's own texts in Russian: Debian's qt6-translations-l10n of the same Qt version (.qm files are
    # the same on every platform).
    mkdir -p "$prefix/translations"
    cp -u /usr/share/qt6/translations/qtbase_ru.qm "$prefix/translations/"
    log "all parts done in $(((SECONDS - total) / 60))m$(((SECONDS - total) % 60))s; times:"
    for s in "$root"/stamps/*; do echo "  $(basename "$s"): $(cat "$s")"; done
    echo "$prefix"
}

# The whole file is read before anything runs, so that editing it does not disturb a running build.
main "$@"; exit $?
