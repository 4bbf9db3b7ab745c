#!/usr/bin/env bash
# Makes docs/veltrin-linux.png: the station with a simulated module, live, on a virtual X
# display (Xvfb, no window manager, so the window has no frame). Needs xvfb, imagemagick and
# xdotool. Usage: docs/linux-screenshot.sh [path/to/veltrin]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
veltrin=${1:-$here/../build/bin/veltrin}
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    XDG_RUNTIME_DIR="$1" "$2" --simulate & pid=$!
    sleep 4   # the module is plugged in after a second; then a few live frames
    window=$(xdotool search --name "指纹工具测试" | head -n 1)
    import -window "$window" "$3"
    kill -TERM "$pid"
    wait "$pid"
' screenshot "$runtime" "$veltrin" "$here/veltrin-linux.png"
