#!/usr/bin/env bash
# Checks the Windows setup under Wine (Debian's wine64) on Xvfb, in a fresh Wine prefix:
#
#   scripts/windows-check.sh SETUP STATE_DIR OUT_DIR
#
# SETUP is Domarix_<version>_setup.exe; STATE_DIR the state folder of a running local portal
# (portal/scripts/portal-start.sh); OUT_DIR receives the Wine prefix, the report (report.txt, one line
# a step: PASS, FAIL, or WINE for a step Wine itself cannot do, with the reason) and the screenshots.
# Beside SETUP (scripts/windows.sh makes them, with DOMARIX_BUILD_WINDOWS_TESTS): the test programs
# built for Windows (windows-tests/), the window tests run against the portal (windows-portal-tests/),
# the TLS probes (windows-probes/) and the next release the update step installs (next-release/).
# Environment: DOMARIX_WIN_CACHE, the toolchain's cache folder, as for scripts/windows-toolchain.sh.
# Exits non-zero when a step failed.
set -uo pipefail
# (Readers in pipelines take their whole input: pipefail would count a writer ended by SIGPIPE.)
top=$(cd "$(dirname "$0")/.." && pwd)
setup=$(realpath "$1")
state=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
tests_dir=$(dirname "$setup")/windows-tests

report="$out/report.txt"
: >"$report"
failed=0
pass() { echo "PASS $*" | tee -a "$report"; }
fail() { echo "FAIL $*" | tee -a "$report"; failed=1; }
wine_limit() { echo "WINE $*" | tee -a "$report"; }
step() { echo "-- $*"; }

# shellcheck disable=SC1091
. "$state/portal.env"

# (Wine keeps the QT_* variables of Linux from Windows programs: a Windows program gets QT_X from
# WINEQT_X.)
export WINEPREFIX="$out/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
xvfb_pid=""
proxy_pid=""
cleanup() {
    wineserver -k 2>/dev/null
    [ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1

shot() { import -window root "$out/$1.png" 2>/dev/null && echo "   screenshot $out/$1.png"; }
win_path() { winepath -w "$1" 2>/dev/null; }

step "fresh Wine prefix"
start=$SECONDS
wineboot --init >/dev/null 2>&1
wineserver -w
echo "   made in $((SECONDS - start)) s"

step "test programs"
# Before the setup: the release key test sets and removes the key where the updater reads it (HKLM),
# which the setup writes. The toolchain's DLLs and plugins serve them.
if [ -d "$tests_dir" ]; then
    prefix=$("$top/scripts/windows-toolchain.sh" --prefix --no-apt)
    export WINEPATH="$(win_path "$prefix/bin");$(win_path "$prefix/lib/mariadb")"
    export WINEQT_PLUGIN_PATH="$(win_path "$prefix/plugins")" WINEQT_QPA_PLATFORM=offscreen
    for program in "$tests_dir"/*.exe; do
        name=$(basename "$program" .exe)
        # QtTest's own output file: a program started without a console shows nothing.
        if wine "$program" -o "$(win_path "$out/$name.log"),txt" >/dev/null 2>&1; then
            pass "$name under Wine ($(grep -m1 -o 'Totals:.*' "$out/$name.log"))"
        else
            fail "$name under Wine (log: $out/$name.log)"
        fi
    done
    unset WINEPATH WINEQT_PLUGIN_PATH WINEQT_QPA_PLATFORM
else
    fail "no Windows test programs in $tests_dir"
fi

step "setup /S"
start=$SECONDS
wine "$setup" /S >/dev/null 2>&1
wineserver -w
app="$WINEPREFIX/drive_c/Program Files/Domarix"
missing=()
for f in Domarix.exe updater.exe Ferrolink.exe Uninstall.exe Qt6Core.dll \
    libmariadb.dll libcrypto-3-x64.dll '*xlsxwriter.dll' zlib1.dll libstdc++-6.dll \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlodbc.dll tls/qschannelbackend.dll \
    imageformats/qjpeg.dll translations/qtbase_ru.qm; do
    compgen -G "$app/$f" >/dev/null || missing+=("$f")
done
if [ ${#missing[@]} -eq 0 ]; then
    pass "setup /S installed the programs, DLLs and plugins into C:\\Program Files\\Domarix ($((SECONDS - start)) s)"
else
    fail "setup /S: missing in C:\\Program Files\\Domarix: ${missing[*]}"
fi
key=$(tr -d ' \n' <"$state/demo-release-key.pub")
if wine reg query 'HKLM\Software\Velmont\Domarix\Updater' /v PublicKey /reg:64 2>/dev/null | tr -d '\r' |
    grep -i "$key" >/dev/null; then
    pass "the release key is in HKLM\\Software\\Velmont\\Domarix\\Updater (64-bit view)"
else
    fail "the release key is not in HKLM\\Software\\Velmont\\Domarix\\Updater (64-bit view)"
fi

step "the relay through an HTTP proxy"
proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'Port %s\nListen 127.0.0.1\nAllow 127.0.0.1\nConnectPort %s\nBasicAuth relayuser Relay-Pw-7\nLogLevel Info\n' \
    "$proxy_port" "$DOMARIX_DB_PORT" >"$out/tinyproxy.conf"
tinyproxy -d -c "$out/tinyproxy.conf" >"$out/tinyproxy.log" 2>&1 &
proxy_pid=$!
sleep 1
rm -f "$out/relay.in"
mkfifo "$out/relay.in"
# Started as Domarix starts it: attached, the password on standard input, the usual port asked for.
wine "$app/Ferrolink.exe" --attached 127.0.0.1 "$proxy_port" 9071 1 relayuser - 127.0.0.1 "$DOMARIX_DB_PORT" \
    <"$out/relay.in" >"$out/relay.out" 2>"$out/relay.log" &
relay_pid=$!
exec 7>"$out/relay.in"
echo "Relay-Pw-7" >&7
for _ in $(seq 100); do grep -q '^port ' "$out/relay.out" 2>/dev/null && break; sleep 0.2; done
relay_port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$out/relay.out" | sed -n 1p)
if [ -n "$relay_port" ] &&
    mariadb -h 127.0.0.1 -P "$relay_port" -u "$DOMARIX_DB_USER" -p"$DOMARIX_DB_PASS" -N -e 'SELECT 1' ostrel 2>>"$out/relay.log" |
    grep '^1\s*$' >/dev/null; then
    pass "Ferrolink.exe relays the database through the proxy (port $relay_port)"
else
    fail "Ferrolink.exe did not relay (log: $out/relay.log)"
fi
exec 7>&-
ended=0
for _ in $(seq 50); do kill -0 "$relay_pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
if [ $ended -eq 1 ] && grep -q 'standard input ended' "$out/relay.log"; then
    pass "Ferrolink.exe ends when its standard input closes"
else
    fail "Ferrolink.exe kept running after its standard input closed"
    kill "$relay_pid" 2>/dev/null
fi

step "TLS: the local portal's authority"
probes_dir=$(dirname "$setup")/windows-probes
portal_https="https://127.0.0.1:$DOMARIX_PORTAL_TLS_PORT"
# Domarix trusts the local portal through its authority given as a file. Schannel under Wine
# refuses such a server (Wine's chain engine does not take the authority from the additional
# store Qt gives it); on Windows it is accepted. The probe shows which holds here.
if [ -f "$probes_dir/SchannelCaProbe.exe" ]; then
    # The installed DLLs and plugins (tls\ among them).
    export WINEPATH WINEQT_PLUGIN_PATH
    WINEPATH="$(win_path "$app")"
    WINEQT_PLUGIN_PATH="$(win_path "$app")"
    if wine "$probes_dir/SchannelCaProbe.exe" "$portal_https/" "$(win_path "$DOMARIX_PORTAL_CA_FILE")" \
        >"$out/schannel-ca-file.txt" 2>&1; then
        pass "Schannel accepts the portal with its authority given as a file ($(grep -m1 accepted "$out/schannel-ca-file.txt"))"
    else
        wine_limit "Schannel under Wine refuses the portal when its authority is only given as a file:" \
            "$(grep -m1 'refused' "$out/schannel-ca-file.txt" | tr -d '\r') (windows-probes/SchannelCaProbe.exe," \
            "$out/schannel-ca-file.txt); the authority is added to the machine's trusted roots for the steps below"
    fi
    if wine "$probes_dir/TrustRootCertificate.exe" "$(win_path "$DOMARIX_PORTAL_CA_FILE")" >"$out/trust-ca.txt" 2>&1 &&
        wine "$probes_dir/SchannelCaProbe.exe" "$portal_https/" "$(win_path "$DOMARIX_PORTAL_CA_FILE")" \
            >"$out/schannel-ca-trusted.txt" 2>&1; then
        pass "the portal's authority among the machine's trusted roots: Schannel accepts the portal"
    else
        fail "the portal is refused with its authority among the trusted roots ($out/trust-ca.txt, $out/schannel-ca-trusted.txt)"
    fi
    unset WINEPATH WINEQT_PLUGIN_PATH
else
    fail "no TLS probes in $probes_dir"
fi

step "Domarix: sign-in over https, main window"
export DOMARIX_PORTAL_URL="$portal_https"
DOMARIX_PORTAL_CA_FILE=$(win_path "$DOMARIX_PORTAL_CA_FILE")
export DOMARIX_PORTAL_CA_FILE
# Starts the installed Domarix and signs in as "user" through its dialog; false when the dialog did
# not appear. The screenshot of the dialog is $1.png.
sign_in() {
    wine "$app/Domarix.exe" >>"$out/domarix.log" 2>&1 &
    local dialog
    dialog=$(timeout 60 xdotool search --sync --name 'Авторизация доступа' 2>/dev/null | sed -n 1p)
    [ -n "$dialog" ] || return 1
    sleep 1
    shot "$1"
    # Typed into the dialog's window itself (there is no window manager to give it the focus).
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool type --window "$dialog" --delay 80 user
    xdotool key --window "$dialog" Tab
    xdotool type --window "$dialog" --delay 80 user
    xdotool key --window "$dialog" Return
}
# Presses a key in the first visible window whose title matches $1.
press_in() {
    local window
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | sed -n 1p)
    [ -n "$window" ] || return 1
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" "$2"
}
# Waits for Domarix's main window after a sign-in (up to a minute) and prints its id. The
# messages on the way (message boxes are titled "Domarix" too; the main window is the one that fills
# the screen) are shot as $1-message-N.png and answered with Enter. Prints nothing when no main window
# came.
wait_main_window() {
    local candidate width n=0
    for _ in $(seq 60); do
        if [ -z "$(xdotool search --onlyvisible --name 'Авторизация доступа' 2>/dev/null)" ]; then
            for candidate in $(xdotool search --onlyvisible --name '^Domarix$' 2>/dev/null); do
                width=$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null | sed -n 's/^WIDTH=//p')
                if [ "${width:-0}" -ge 1000 ]; then
                    echo "$candidate"
                    return 0
                fi
                n=$((n + 1))
                [ $n -gt 5 ] && return 1
                sleep 1
                shot "$1-message-$n" >/dev/null
                # (A box may close by itself before the key reaches it.)
                xdotool windowfocus --sync "$candidate" 2>/dev/null
                xdotool key --window "$candidate" Return 2>/dev/null
            done
        fi
        sleep 1
    done
    return 1
}
: >"$out/domarix.log"
if sign_in sign-in; then
    main=$(wait_main_window sign-in)
    if [ -n "$main" ]; then
        sleep 2
        shot main-window
        pass "Domarix signed in over https with the demo authority; main window shown (main-window.png)"
        # The first register of the menu "Жилфонд" through the keyboard: Alt to the menu bar, the
        # second menu, its first command.
        xdotool windowactivate --sync "$main" 2>/dev/null
        xdotool key --delay 300 alt Right Down Return
        sleep 8
        shot register
        changed=$(compare -metric AE "$out/main-window.png" "$out/register.png" null: 2>&1 | cut -d' ' -f1)
        if [ "${changed:-0}" -gt 20000 ] 2>/dev/null; then
            pass "a register window opened from the menu (register.png, $changed pixels changed)"
        else
            fail "no register window opened from the menu (register.png unchanged)"
        fi
    else
        shot sign-in-failed
        fail "Domarix: no main window after the sign-in (sign-in-failed.png, $out/domarix.log)"
    fi
else
    shot no-dialog
    fail "Domarix: the sign-in dialog did not appear (no-dialog.png, $out/domarix.log)"
fi
wineserver -k 2>/dev/null
sleep 1

step "Domarix through an HTTP proxy and Ferrolink"
# The sign-in goes to the portal through the proxy (CONNECT), and the database through the relay
# Domarix starts, which reaches it through the same proxy.
open_proxy_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'Port %s\nListen 127.0.0.1\nAllow 127.0.0.1\nConnectPort %s\nConnectPort %s\nLogLevel Info\n' \
    "$open_proxy_port" "$DOMARIX_PORTAL_TLS_PORT" "$DOMARIX_DB_PORT" >"$out/tinyproxy-domarix.conf"
tinyproxy -d -c "$out/tinyproxy-domarix.conf" >"$out/tinyproxy-domarix.log" 2>&1 &
open_proxy_pid=$!
connect_key='HKCU\Software\Velmont\Domarix\Connect'
wine reg add "$connect_key" /v PUsed /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add "$connect_key" /v PHost /d 127.0.0.1 /f >/dev/null 2>&1
wine reg add "$connect_key" /v PPort /t REG_DWORD /d "$open_proxy_port" /f >/dev/null 2>&1
wine reg add "$connect_key" /v PLogin /d "" /f >/dev/null 2>&1
if sign_in proxy-sign-in && main=$(wait_main_window proxy) && [ -n "$main" ]; then
    sleep 2
    shot proxy-main-window
    if grep -q "CONNECT.*:$DOMARIX_PORTAL_TLS_PORT" "$out/tinyproxy-domarix.log" &&
        grep -q "CONNECT.*:$DOMARIX_DB_PORT" "$out/tinyproxy-domarix.log"; then
        pass "Domarix signed in through the proxy and reached the database through Ferrolink and the proxy (proxy-*.png)"
    else
        fail "Domarix signed in, but the proxy saw no CONNECT to the portal and the database ($out/tinyproxy-domarix.log)"
    fi
else
    shot proxy-failed
    fail "Domarix through the proxy: no main window (proxy-*.png, $out/domarix.log)"
fi
wineserver -k 2>/dev/null
kill "$open_proxy_pid" 2>/dev/null
wine reg add "$connect_key" /v PUsed /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w

step "the windows against the local portal (test programs built for Windows)"
# Each step runs the functions of a window test that do what the step names, against this check's
# portal and database with the program's own account; the fixtures' shell scripts run as the Unix
# programs they are. The temporary folder has Cyrillic letters, as on a Russian user's profile.
portal_tests_dir=$(dirname "$setup")/windows-portal-tests
cyrillic_temp="$WINEPREFIX/drive_c/Временные файлы"
mkdir -p "$cyrillic_temp"
wine reg add 'HKCU\Environment' /v TEMP /d "$(win_path "$cyrillic_temp")" /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v TMP /d "$(win_path "$cyrillic_temp")" /f >/dev/null 2>&1
wineserver -w
portal_steps=(
    "test_mainform|every register window opens with the program's account|everyWindowOpensWithTheProgramsAccount"
    "test_buildrates|a tariff typed with a comma decimal is saved and read back|editInCommaLocaleAndSave"
    "test_flatcounters|meter readings exported to xlsx in a Cyrillic folder and read back|exportToExcel"
    "test_demosamples|the Windows-1251 billing samples load|everyModeLoads"
    "test_norveximport|the works import over ODBC|monthOfWorksForTwoBuildings"
)
if [ -d "$portal_tests_dir" ]; then
    prefix=$("$top/scripts/windows-toolchain.sh" --prefix --no-apt)
    (
        set -a
        # shellcheck disable=SC1091
        . "$state/portal.env"
        set +a
        export DOMARIX_STATE="$state" WINEQT_QPA_PLATFORM=offscreen
        export WINEPATH="$(win_path "$prefix/bin");$(win_path "$prefix/lib/mariadb");$(win_path "$app")"
        export WINEQT_PLUGIN_PATH="$(win_path "$prefix/plugins")"
        for entry in "${portal_steps[@]}"; do
            IFS='|' read -r name what functions <<<"$entry"
            program="$portal_tests_dir/$name.exe"
            # shellcheck disable=SC2086
            if [ -f "$program" ] && (cd "$out" && wine "$program" $functions -o "$(win_path "$out/$name.log"),txt" \
                >/dev/null 2>&1); then
                pass "$what ($name $functions: $(grep -m1 -o 'Totals:.*passed, [0-9]* failed' "$out/$name.log"))"
            else
                fail "$what ($name $functions, log: $out/$name.log)"
            fi
        done
        exit $failed
    ) || failed=1
else
    fail "no Windows window tests in $portal_tests_dir"
fi

step "update to the next release while Domarix runs"
# The local portal announces the next release, its setup signed with the key the installed setup
# wrote. Domarix offers it at the sign-in and hands over to the updater, which downloads the setup,
# checks its signature and opens it; the setup closes what runs, installs and starts the new Domarix.
next_setup=$(ls "$(dirname "$setup")"/next-release/Domarix_*_setup.exe 2>/dev/null | sed -n 1p)
if [ -n "$next_setup" ]; then
    next_version=$(basename "$next_setup" | sed 's/^Domarix_\(.*\)_setup\.exe$/\1/')
    mkdir -p "$state/files/download"
    cp "$next_setup" "$state/files/download/"
    DOMARIX_PORTAL_VERSION=$next_version "$top/portal/scripts/portal-start.sh" "$state" "$top/build" >/dev/null
    # (The setup is a 32-bit program: its uninstall entry is in the 32-bit view.)
    installed_version() {
        wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Domarix' /v DisplayVersion \
            /reg:32 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $NF}'
    }
    before=$(installed_version)
    offered=0
    if sign_in update-sign-in; then
        # The offer is a question box titled "Domarix"; its default answer is "Да".
        for _ in $(seq 30); do
            for candidate in $(xdotool search --onlyvisible --name '^Domarix$' 2>/dev/null); do
                width=$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null | sed -n 's/^WIDTH=//p')
                if [ "${width:-2000}" -lt 1000 ]; then
                    sleep 1
                    shot update-offer
                    xdotool windowfocus --sync "$candidate" 2>/dev/null
                    xdotool key --window "$candidate" Return
                    offered=1
                    break 2
                fi
            done
            sleep 1
        done
    fi
    if [ $offered -eq 1 ]; then
        # The setup's pages (welcome, folder, start menu, progress, finish) are passed with Enter; the
        # finish page starts the new Domarix.
        setup_seen=0
        for _ in $(seq 120); do
            if press_in 'Domarix Setup|Установка Domarix' Return; then
                [ $setup_seen -eq 0 ] && shot update-setup
                setup_seen=1
            fi
            [ "$(installed_version)" = "$next_version" ] && [ $setup_seen -eq 1 ] &&
                [ -z "$(xdotool search --onlyvisible --name 'Domarix Setup|Установка Domarix' 2>/dev/null)" ] && break
            sleep 2
        done
        restarted=$(timeout 60 xdotool search --sync --onlyvisible --name 'Авторизация доступа' 2>/dev/null | sed -n 1p)
        [ -n "$restarted" ] && shot update-restarted
        if [ "$(installed_version)" = "$next_version" ] && [ -n "$restarted" ]; then
            pass "Domarix offered $next_version, the updater checked and opened its setup, which installed it over $before and started the new Domarix (update-*.png)"
            wine_limit "files in use: Wine does not keep a running program's files from being replaced or" \
                "deleted, so moving them aside (the updater's ZIP path, other sessions' programs on a terminal" \
                "server) shows nothing here that Windows would refuse; the Linux tests drive it, a real Windows shows it"
        else
            fail "the update to $next_version did not finish: installed $(installed_version), new Domarix started: ${restarted:-no} (update-*.png)"
        fi
    else
        shot update-no-offer
        fail "Domarix did not offer the next release $next_version (update-no-offer.png)"
    fi
    wineserver -k 2>/dev/null
    sleep 1
    # The portal announces this release again.
    rm -f "$state/files/download/$(basename "$next_setup")"
    "$top/portal/scripts/portal-start.sh" "$state" "$top/build" >/dev/null
else
    fail "no next release in $(dirname "$setup")/next-release (scripts/windows.sh makes it)"
fi

step "uninstall /S"
had_uninstaller=0
[ -f "$app/Uninstall.exe" ] && had_uninstaller=1
wine reg add 'HKCU\Software\Velmont\Domarix\Check' /v Kept /d yes /f >/dev/null 2>&1
wine "$app/Uninstall.exe" /S >/dev/null 2>&1
wineserver -w
sleep 2
if [ $had_uninstaller -eq 1 ] && [ ! -f "$app/Domarix.exe" ] &&
    wine reg query 'HKCU\Software\Velmont\Domarix\Check' /v Kept 2>/dev/null | grep yes >/dev/null; then
    pass "the uninstaller removed the programs and left the user's settings"
else
    fail "uninstall: programs left behind or the user's settings removed"
fi

echo "report: $report"
exit $failed
