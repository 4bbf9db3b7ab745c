#!/bin/sh
# The Wine environment of one Windows build tree: a private prefix, one Xvfb display and one
# wineserver, all under <state dir> (build-win/wine). Nothing outside it is touched: only this
# prefix's server and this Xvfb (by its pid) are ever stopped.
#
#   wine-env.sh init  <state dir>          create the prefix (once; ~15 s)
#   wine-env.sh start <state dir>          start Xvfb, the server and Wine's services
#   wine-env.sh stop  <state dir>          stop them
#   wine-env.sh run   <state dir> prog...  start if needed, then run prog under wine64
#   wine-env.sh show  <state dir> prog...  run prog under wine64 on the user's $DISPLAY
#
# Wine's services (explorer, services.exe, winedevice...) outlive the program that started
# them and keep its output open; started here with /dev/null they never hold a test's pipes.
set -eu

command=$1
state=$2
shift 2
# Wine takes only an absolute prefix.
case $state in
/*) ;;
*) state=$PWD/$state ;;
esac

wine64=${VELTRIN_WINE64:-/usr/lib/wine/wine64}
wineserver=${VELTRIN_WINESERVER:-/usr/lib/wine/wineserver}
# The server stays this long after its last program ends; stop ends it at once.
idle_seconds=${VELTRIN_WINE_IDLE:-30}

export WINEPREFIX="$state/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko (their installers would ask on a desktop nobody sees), and no menu
# entries written into the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Code page 936, and Wine links the CJK font for the Chinese texts.
export LC_ALL=zh_CN.UTF-8

lock() {
    mkdir -p "$state"
    exec 9>"$state/lock"
    flock 9
}

unlock() {
    flock -u 9
    exec 9>&-
}

# Bumped whenever the prefix's recipe below changes, so existing prefixes are made anew.
recipe=3

init() {
    [ "$(cat "$state/prefix/.veltrin-ready" 2>/dev/null)" = "$recipe" ] && return 0
    stop
    rm -rf "$state/prefix"
    mkdir -p "$state"
    (
        unset DISPLAY
        exec 9>&-
        "$wine64" wineboot -i
        # This Wine does not load its own fonts from the system folder.
        cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
        # A virtual desktop gives windows a frame and makes closing them fast.
        cat >"$state/prefix.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1400x860"

; Chinese Windows links Arial (the banner's font) to a CJK font for the glyphs Arial lacks.
; This Wine has no Arial and does not link it: Arial is WenQuanYi Micro Hei here.
[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="WenQuanYi Micro Hei"
REG
        "$wine64" regedit /S "$(winepath_of "$state/prefix.reg")"
        "$wineserver" -w
    ) </dev/null >"$state/init.log" 2>&1
    echo "$recipe" >"$state/prefix/.veltrin-ready"
}

# Wine maps the Unix root to drive Z:.
winepath_of() {
    printf 'Z:%s' "$1" | tr / '\\'
}

running() {
    pid=$(cat "$state/xvfb.pid" 2>/dev/null) || return 1
    kill -0 "$pid" 2>/dev/null && [ -s "$state/display" ]
}

start() {
    init
    running && return 0
    rm -f "$state/display" "$state/xvfb.pid"
    # Nothing started here keeps the lock's descriptor (9): the lock would live as long as they do.
    setsid Xvfb -displayfd 8 -screen 0 1400x900x24 -nolisten tcp 8>"$state/display" 9>&- \
        </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    tries=0
    until [ -s "$state/display" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ]; then
            echo "wine-env: Xvfb did not start" >&2
            return 1
        fi
        sleep 0.1
    done
    # A server left by a plain wine call holds the prefix; it ends on its own, so wait for it.
    "$wineserver" -w
    "$wineserver" -p"$idle_seconds" </dev/null >/dev/null 2>&1 9>&-
    # Any call that asks for the desktop window starts the desktop process (explorer) too.
    DISPLAY=":$(cat "$state/display")" "$wine64" rundll32.exe user32.dll,GetDesktopWindow \
        </dev/null >/dev/null 2>&1 9>&-
    # Xvfb ends with the server.
    xvfb=$(cat "$state/xvfb.pid")
    setsid sh -c "'$wineserver' -w; kill $xvfb" </dev/null >/dev/null 2>&1 9>&- &
}

stop() {
    if running; then
        "$wineserver" -k 2>/dev/null || true
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    fi
    rm -f "$state/display" "$state/xvfb.pid"
}

case $command in
init)
    lock
    init
    ;;
start)
    lock
    start
    ;;
stop)
    lock
    stop
    ;;
run)
    lock
    start
    unlock
    export DISPLAY=":$(cat "$state/display")"
    exec "$wine64" "$@"
    ;;
show)
    if [ -z "${DISPLAY:-}" ]; then
        echo "wine-env: no display to show the program on (DISPLAY is not set)" >&2
        exit 1
    fi
    lock
    init
    # The tests' environment draws on its own Xvfb: end it, so the desktop comes up here. A
    # station already shown here keeps its server, and a second start raises that station.
    stop
    unlock
    exec "$wine64" "$@"
    ;;
*)
    echo "usage: wine-env.sh init|start|stop|run|show <state dir> [program...]" >&2
    exit 2
    ;;
esac
