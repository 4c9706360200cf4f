#!/bin/sh
# Makes the panel pictures of docs/screenshots/ by running Tavrel on the offscreen platform:
# each picture starts the program at a screen size, presses the buttons named in its steps
# (see panels/PanelScreenshot.h) and writes the main window to a PNG.
#
#   scripts/screenshots.sh [build folder]      (default: build)
#
# The program runs with settings and a runtime folder of its own, so neither the user's
# settings nor a running Tavrel are touched.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/docs/screenshots
program=$build/tavrel
driver=$build/bench/panels/panels_snapshot

if [ ! -x "$program" ] && [ ! -x "$driver" ]; then
    echo "screenshots.sh: build Tavrel first (no $program)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$out"

# shoot NAME WIDTHxHEIGHT STEPS
shoot() {
    name=$1
    size=$2
    steps=$3
    rm -rf "$work/config" "$work/run"
    mkdir -p "$work/config" "$work/run"
    chmod 700 "$work/run"
    for candidate in "$program" "$driver"; do
        [ -x "$candidate" ] || continue
        rm -f "$out/$name.png"
        env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" \
            XDG_RUNTIME_DIR="$work/run" HOME="$work" \
            TAVREL_SCREENSHOT="$out/$name.png" TAVREL_SCREENSHOT_SIZE="$size" \
            TAVREL_SCREENSHOT_STEPS="$steps" \
            timeout 30 "$candidate" >"$work/log" 2>&1 || true
        if [ -s "$out/$name.png" ]; then
            echo "$name.png ($size) by $(basename "$candidate")"
            return 0
        fi
    done
    echo "screenshots.sh: $name.png was not made:" >&2
    cat "$work/log" >&2
    return 1
}

# The Simple panel with 3 min 10 s set (1 Min three times, 10 Sec once).
shoot simple-portrait 480x800 "1006,1006,1006,1012"
shoot simple-landscape 800x480 "1006,1006,1006,1012"
shoot simple-240x320 240x320 "1006,1006,1006,1012"
# The 10 Key panel during digit entry (1, 2, 3, 4 typed: the entry colour).
shoot tenkey-portrait 480x800 "panel:tenkey,1014,1015,1016,1017"
shoot tenkey-landscape 800x480 "panel:tenkey,1014,1015,1016,1017"
# A running count full screen.
shoot fullscreen 480x800 "1006,1006,1006,1012,1004,1029,wait:1300"
