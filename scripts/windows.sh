#!/usr/bin/env bash
# The Windows build from a Linux machine, in one command:
#
#   1. the toolchain (MinGW-w64 and every library, from Debian's source packages; built once into
#      a cache folder and reused, scripts/windows-toolchain.sh),
#   2. Domarix.exe, updater.exe and Ferrolink.exe cross-built into build-windows/ (warnings fail it),
#   3. the setup build-windows/Domarix_<version>_setup.exe (CPack with NSIS), and for the check
#      the next release's setup (build-windows/next-release/),
#   4. the check under Wine (scripts/windows-check.sh) against a local portal of its own
#      (.state/windows), its screenshots and report in build-windows/wine-check/.
#
#   scripts/windows.sh              all four
#   scripts/windows.sh --no-check   without the Wine check
#
# Prints how long each step took. Environment: DOMARIX_WIN_CACHE (the toolchain's cache folder,
# default ~/.cache/domarix), JOBS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-windows"
jobs=${JOBS:-$(nproc)}
version=$(sed -n 's/^set(DOMARIX_VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
check=1
for arg in "$@"; do
    case $arg in
    --no-check) check=0 ;;
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
    esac
done

started=$SECONDS
step_start=$SECONDS
times=()
step_done() {
    local took=$((SECONDS - step_start))
    times+=("$(printf '%-10s %dm%02ds' "$1" $((took / 60)) $((took % 60)))")
    echo "== $1 done in $((took / 60))m$((took % 60))s"
    step_start=$SECONDS
}
report() {
    local took=$((SECONDS - started))
    printf '%s\n' "${times[@]}"
    echo "scripts/windows.sh took $((took / 60)) min $((took % 60)) s"
}
trap report EXIT

echo "== toolchain"
"$top/scripts/windows-toolchain.sh" | tee "$build.toolchain.log"
prefix=$("$top/scripts/windows-toolchain.sh" --prefix --no-apt)
[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || { echo "no Qt in $prefix" >&2; exit 1; }
step_done toolchain

# The Wine check signs an update with the local portal's demo release key: the setup is made to
# trust that key (a real release is made with the real key, or none: the updater's built-in one).
release_key=""
state="$top/.state/windows"
if [ $check -eq 1 ]; then
    "$top/scripts/deps.sh"
    if [ ! -f "$top/build/CMakeCache.txt" ]; then
        "$top/scripts/build.sh"
    fi
    "$top/portal/scripts/portal-start.sh" "$state" "$top/build" >/dev/null
    release_key=$(tr -d ' \n' <"$state/demo-release-key.pub")
    step_done portal
fi

echo "== programs"
cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/MinGW-w64-x86_64.cmake" -DDOMARIX_WIN_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DDOMARIX_BUILD_WINDOWS_TESTS=ON -DDOMARIX_RELEASE_PUBLIC_KEY="$release_key" -DDOMARIX_VERSION="$version" \
    >"$build.configure.log" 2>&1 ||
    { tail -40 "$build.configure.log" >&2; exit 1; }
if ! cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1; then
    grep -E -m30 'error' "$build.build.log" >&2 || tail -30 "$build.build.log" >&2
    exit 1
fi
if grep 'warning:' "$build.build.log"; then
    echo "the Windows build has warnings (see $build.build.log)" >&2
    exit 1
fi
step_done programs

echo "== setup"
(cd "$build" && cpack -G NSIS >"$build.cpack.log" 2>&1) || { tail -30 "$build.cpack.log" >&2; exit 1; }
setup="$build/Domarix_${version}_setup.exe"
echo "$setup: $(du -h "$setup" | cut -f1)"
step_done setup

if [ $check -eq 1 ]; then
    # The newer release the Wine check updates to: the same sources with the next version number
    # (only the version resource and the links change), then the build is put back.
    next_version=$(echo "$version" | awk -F. -v OFS=. '{$NF = $NF + 1; print}')
    echo "== next release $next_version"
    rebuild_as() {
        cmake "$build" -DDOMARIX_VERSION="$1" >>"$build.configure.log" 2>&1 &&
            cmake --build "$build" -j "$jobs" >>"$build.build.log" 2>&1
    }
    rebuild_as "$next_version" || { tail -30 "$build.build.log" >&2; exit 1; }
    mkdir -p "$build/next-release"
    (cd "$build" && cpack -G NSIS >>"$build.cpack.log" 2>&1) || { tail -30 "$build.cpack.log" >&2; exit 1; }
    mv "$build/Domarix_${next_version}_setup.exe" "$build/next-release/"
    rebuild_as "$version" || { tail -30 "$build.build.log" >&2; exit 1; }
    step_done next-release
fi

if [ $check -eq 1 ]; then
    echo "== Wine check"
    "$top/scripts/windows-check.sh" "$setup" "$state" "$build/wine-check"
    step_done wine-check
fi
