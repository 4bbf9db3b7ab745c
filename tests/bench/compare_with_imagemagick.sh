#!/usr/bin/env bash
# Times veltrin-report against ImageMagick's mogrify on the same report frames: 10,752-byte
# plain 8-bit files, each turned into a contrast-stretched 24-bit BMP in one call.
# Usage: compare_with_imagemagick.sh [veltrin-report binary] [number of files]
set -euo pipefail

tool=${1:-build/bin/veltrin-report}
count=${2:-1000}
mogrify=/usr/bin/mogrify
[[ -x "$tool" ]] || { echo "no veltrin-report at $tool" >&2; exit 1; }
[[ -x "$mogrify" ]] || { echo "ImageMagick's mogrify is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/frames" "$work/veltrin" "$work/magick"
head -c $((count * 10752)) /dev/urandom |
    split -b 10752 -a 5 -d --additional-suffix=.bin - "$work/frames/frame"
# ImageMagick knows raw grey by the .gray extension; the same bytes under a second name.
for f in "$work"/frames/*.bin; do ln "$f" "${f%.bin}.gray"; done

# Wall and processor time (user + system) of one command; processor time stays fair when
# other work shares the machine.
measure() {
    local TIMEFORMAT='%R %U %S' timing
    timing=$({ time "$@" >/dev/null; } 2>&1 | tail -n 1)
    read -r wall user system <<<"$timing"
    echo "$wall $(echo "$user + $system" | bc -l)"
}

read -r veltrinWall veltrinCpu < <(measure "$tool" -j 1 -o "$work/veltrin" "$work"/frames/*.bin)

# The file holds 96 x 112 bytes: the frame is its first 96 rows. -flip puts row 0 at the
# bottom as the station does, -contrast-stretch clips 2 % dark and 15 % bright as it does.
read -r magickWall magickCpu < <(measure "$mogrify" -path "$work/magick" -size 96x112 -depth 8 \
    -crop 96x96+0+0 +repage -flip -contrast-stretch 2%x15% -type TrueColor -format bmp \
    "$work"/frames/*.gray)

written=$(find "$work/veltrin" -name '*.bmp' | wc -l)
made=$(find "$work/magick" -name '*.bmp' | wc -l)
perFile() { echo "$1 * 1000000 / $count" | bc -l; }
printf 'files: %d (veltrin-report wrote %d, mogrify %d)\n' "$count" "$written" "$made"
printf '%-16s %10s %12s %14s %12s\n' "" "wall s" "us/file" "processor s" "us/file"
printf '%-16s %10.3f %12.1f %14.3f %12.1f\n' veltrin-report "$veltrinWall" \
    "$(perFile "$veltrinWall")" "$veltrinCpu" "$(perFile "$veltrinCpu")"
printf '%-16s %10.3f %12.1f %14.3f %12.1f\n' mogrify "$magickWall" "$(perFile "$magickWall")" \
    "$magickCpu" "$(perFile "$magickCpu")"
printf 'veltrin-report faster by %.1fx (wall), %.1fx (processor)\n' \
    "$(echo "$magickWall / $veltrinWall" | bc -l)" "$(echo "$magickCpu / $veltrinCpu" | bc -l)"
