#!/usr/bin/env bash
# Installs the Debian packages a target needs, only those that are missing.
# Usage: install-deps.sh [core] [gui] [tests] [package] [bench] [compare] [windows] [fuzz]
set -euo pipefail

# core: the programs' build; gui: the Linux station's window; tests: the tests, the benchmarks
# and the formatter; package: making and checking the Debian package.
core=(cmake ninja-build g++ pkg-config libpng-dev)
gui=(qt6-base-dev libgl-dev fonts-wqy-microhei fonts-liberation)
tests=(libgtest-dev libgmock-dev libbenchmark-dev clang-format xvfb xauth)
package=(dpkg-dev file desktop-file-utils)
# Benchmark-only: the display step is measured beside OpenCV when it is there.
bench=(libopencv-dev)
# Only for tests/bench/compare_with_imagemagick.sh, run by hand.
compare=(imagemagick bc)
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
         wine64 wine fonts-wine xvfb xauth fonts-wqy-microhei fonts-liberation locales)
# clang with its runtime libraries: libFuzzer and the sanitizers for the fuzz targets.
fuzz=(clang libclang-rt-14-dev)

wanted=()
for group in "${@:-core}"; do
    declare -n list="$group"
    wanted+=("${list[@]}")
done

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

# The Wine tests run with LC_ALL=zh_CN.UTF-8, so Wine picks code page 936 and the CJK font.
if [[ " $* " == *" windows "* ]] && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Generating locale zh_CN.UTF-8"
    "${sudo[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
fi
