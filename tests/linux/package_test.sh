#!/usr/bin/env bash
# The Debian package as a user gets it: packed afresh into a scratch folder, its control fields
# and its file list checked, unpacked into a scratch root (dpkg-deb -x), and the installed
# programs, desktop entry and manual pages used from there.
# Usage: package_test.sh CPACK CPACK_CONFIG VERSION
set -euo pipefail
cpack=$1
config=$2
version=$3

scratch=$(mktemp -d /tmp/veltrin-package-XXXXXX)
station_pid=
cleanup() {
    if [[ -n $station_pid ]]; then kill "$station_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cpack" --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$scratch/out/veltrin_${version}_amd64.deb
[[ -f $deb ]] || { ls "$scratch/out" >&2; echo "FAIL: no ${deb##*/}" >&2; exit 1; }

# Control fields: apt must bring the Qt 6 libraries, libpng and the two fonts.
for field in "Package=veltrin" "Version=$version" "Architecture=amd64"; do
    value=$(dpkg-deb -f "$deb" "${field%%=*}")
    [[ $value == "${field#*=}" ]] || fail "${field%%=*} is '$value', not '${field#*=}'"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libpng16-16 \
               fonts-wqy-microhei fonts-liberation; do
    [[ ", $depends," =~ ,\ $package[\ ,] ]] || fail "Depends lacks $package: $depends"
done

# Exactly these files: no test, benchmark, stand-in or build helper.
expected=$(sort <<EOF
./usr/bin/veltrin
./usr/bin/veltrin-report
./usr/share/applications/veltrin.desktop
./usr/share/icons/hicolor/16x16/apps/veltrin.png
./usr/share/icons/hicolor/24x24/apps/veltrin.png
./usr/share/icons/hicolor/32x32/apps/veltrin.png
./usr/share/icons/hicolor/48x48/apps/veltrin.png
./usr/share/icons/hicolor/256x256/apps/veltrin.png
./usr/share/man/man1/veltrin-report.1.gz
./usr/share/man/man1/veltrin.1.gz
EOF
)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[[ $files == "$expected" ]] || fail "files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$files"))"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin

# The installed programs answer from the scratch root.
while IFS='|' read -r expect command; do
    read -ra words <<<"$command"
    output=$("$bin/${words[0]}" "${words[@]:1}" 2>&1) || fail "$command exits with $?"
    [[ $output == "$expect"* ]] || fail "$command says: ${output%%$'\n'*}"
done <<EOF
veltrin $version|veltrin --version
Usage: veltrin |veltrin --help
Usage: veltrin-report |veltrin-report --help
veltrin-report $version|veltrin-report --version
EOF

# veltrin-report turns a report file into a PNG, through the packaged libpng.
head -c 9856 /dev/urandom >"$scratch/frame.bin"
"$bin/veltrin-report" -o "$scratch/frame.png" "$scratch/frame.bin" >/dev/null ||
    fail "veltrin-report could not convert a report file"
[[ $(head -c 8 "$scratch/frame.png" 2>/dev/null | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
    fail "veltrin-report wrote no PNG"

# The installed station opens its window (offscreen) and paints it.
mkdir -m 700 "$scratch/runtime"
coproc STATION {
    exec env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/runtime" VELTRIN_TRACE=1 \
        "$bin/veltrin" --simulate 2>&1 >/dev/null
}
station_pid=$STATION_PID
painted=no
while IFS= read -r -t 60 line <&"${STATION[0]}"; do
    if [[ $line == *" first-paint" ]]; then
        painted=yes
        break
    fi
done
[[ $painted == yes ]] || fail "the installed station did not paint its window"
kill "$station_pid"
wait "$station_pid" || true
station_pid=

# The menu entry starts a program that is there, with an icon that is there.
desktop=$root/usr/share/applications/veltrin.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
[[ -x $bin/${exec_line%% *} ]] || fail "Exec names ${exec_line%% *}, which is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $root/usr/share/icons/hicolor/48x48/apps/$icon.png ]] || fail "no icon named $icon"

# Manual pages: whole gzip files, for the right program and version.
for page in veltrin veltrin-report; do
    file=$root/usr/share/man/man1/$page.1.gz
    gzip -t "$file" || fail "$page.1.gz is not a whole gzip file"
    title=$(zcat "$file" | grep -m 1 '^\.TH')
    [[ $title == ".TH ${page^^} 1 \"\" \"Veltrin $version\""* ]] || fail "$page.1 title: $title"
done

((failures == 0)) || exit 1
echo "package veltrin_${version}_amd64.deb: fields, files, programs, menu entry and manual pages"
