#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the pictures of docs/screenshots/ by running Tavrel on the offscreen platform: each
# picture starts the program at a screen size, presses the buttons and sends the commands
# named in its steps (see app/PanelScreenshot.h) and writes the main window, or the option
# dialog the steps opened, to a PNG.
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

# The colour scheme of the next run: light, dark, or empty for the desktop's.
scheme=

# The notification devices the pictures show: two lights and a vibrator of a staged device
# tree, never this machine's (whose device question is answered already, so the first start
# asks nothing).
stage_devices() {
    for led in green:status red:status vibrator; do
        mkdir -p "$work/devices/sys/class/leds/$led"
        echo 0 >"$work/devices/sys/class/leds/$led/brightness"
        echo 255 >"$work/devices/sys/class/leds/$led/max_brightness"
        echo "[none] timer" >"$work/devices/sys/class/leds/$led/trigger"
    done
    mkdir -p "$work/devices/dev/input"
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"LED_DEVICE_REGISTED"=dword:00000001\n' \
        >"$work/answered.reg"
    # The defined timers of the Custom Alarm panel: three buttons and two in its list.
    timer button1 'Green tea' 180 0 0
    timer button2 Pasta 540 0 0
    timer button3 Laundry 2700 4 300
    timer 1 'Soft eggs' 390 1 0
    timer 2 Pizza 720 2 0
    # The alarms of the Alarm Clock panel: on weekdays, at the weekend, and one switched off.
    alarm 1 06:45 0000001f Work 1
    alarm 2 09:30 00000060 'Long run' 1
    alarm 3 14:00 00000000 Dentist 0
}
# alarm ID HH:MM DAYS LABEL ON: an alarm in the staged settings (DAYS: bit 0 Monday).
alarm() {
    printf '\n[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\Alarms\\%s]\n"TIME"="%s"\n"DAYS"=dword:%s\n"LABEL"="%s"\n"ENABLED"=dword:%08x\n' \
        "$1" "$2" "$3" "$4" "$5" >>"$work/answered.reg"
}
# timer ID NAME SECONDS MODE SNOOZE-SECONDS: a defined timer in the staged settings.
timer() {
    printf '\n[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\DefinedTimers\\%s]\n"NAME"="%s"\n"DURATION"=dword:%08x\n"MODE"=dword:%08x\n"SNOOZE_INTERVAL"=dword:%08x\n' \
        "$1" "$2" $(($3 * 1000)) "$4" $(($5 * 1000)) >>"$work/answered.reg"
}
stage_devices

# run PROGRAM PNG SIZE STEPS: one run of the program with settings of its own.
run() {
    rm -rf "$work/config" "$work/run"
    mkdir -p "$work/config" "$work/run"
    chmod 700 "$work/run"
    # The offscreen screen is as large as the picture, so a window in the full-screen state
    # (the Full Screen panel) fills the picture and no more.
    printf '{"screens": [{"name": "shot", "x": 0, "y": 0, "width": %s, "height": %s, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}\n' \
        "${3%x*}" "${3#*x}" >"$work/screen.json"
    if [ -x "$program" ]; then
        env XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" HOME="$work" \
            "$program" --import-settings "$work/answered.reg" >/dev/null 2>&1 || true
    fi
    env QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/run" HOME="$work" \
        TAVREL_SCREENSHOT="$2" TAVREL_SCREENSHOT_SIZE="$3" TAVREL_SCREENSHOT_STEPS="$4" \
        TAVREL_SCREENSHOT_SCHEME="$scheme" TAVREL_SCREENSHOT_DEVICES="$work/devices" \
        timeout "$5" "$1" >"$work/log" 2>&1 || true
}

# The real program when it runs the screenshot steps (app/PanelScreenshot.h), else the
# driver that starts the same application object on a store in memory.
chosen=
if [ -x "$program" ]; then
    run "$program" "$work/probe.png" 240x320 "" 10
    [ -s "$work/probe.png" ] && chosen=$program
fi
if [ -z "$chosen" ]; then
    if [ ! -x "$driver" ]; then
        echo "screenshots.sh: $program does not take pictures; configure with" \
            "-DTAVREL_BENCH=ON for $driver" >&2
        exit 1
    fi
    chosen=$driver
fi

# shoot NAME WIDTHxHEIGHT STEPS [SCHEME]: SCHEME light or dark sets the colours, else the
# desktop's (on the offscreen platform the light ones).
shoot() {
    rm -f "$out/$1.png"
    scheme=${4:-}
    run "$chosen" "$out/$1.png" "$2" "$3" 60
    scheme=
    if [ ! -s "$out/$1.png" ]; then
        echo "screenshots.sh: $1.png was not made:" >&2
        cat "$work/log" >&2
        return 1
    fi
    echo "$1.png ($2) by $(basename "$chosen")"
}

# dialog NAME STEPS [SCHEME]: an option dialog at the three phone screen sizes and in a
# desktop window of 1280 x 1024; its steps open it (cmd:ID sends the menu command ID,
# dialog:ID opens the dialog of a greyed command), and the picture is of the dialog.
dialog() {
    shoot "dialog-$1-portrait" 480x800 "$2" "${3:-}"
    shoot "dialog-$1-240x320" 240x320 "$2" "${3:-}"
    shoot "dialog-$1-landscape" 800x480 "$2" "${3:-}"
    shoot "dialog-$1-1280x1024" 1280x1024 "$2" "${3:-}"
}

# The Simple panel with 3 min 10 s set (1 Min three times, 10 Sec once).
shoot simple-portrait 480x800 "1006,1006,1006,1012"
shoot simple-landscape 800x480 "1006,1006,1006,1012"
shoot simple-240x320 240x320 "1006,1006,1006,1012"
shoot simple-portrait-dark 480x800 "1006,1006,1006,1012" dark
# The 10 Key panel during digit entry (1, 2, 3, 4 typed: the entry colour).
shoot tenkey-portrait 480x800 "panel:tenkey,1014,1015,1016,1017"
shoot tenkey-landscape 800x480 "panel:tenkey,1014,1015,1016,1017"
# The Custom Alarm panel with the staged defined timers, the first one tapped.
shoot preset-240x320 240x320 "panel:custom,1024"
shoot preset-portrait 480x800 "panel:custom,1024"
shoot preset-1280x1024 1280x1024 "panel:custom,1024"
# The Alarm Clock panel with the staged alarms.
shoot alarm-240x320 240x320 "panel:alarm"
shoot alarm-480x800 480x800 "panel:alarm"
shoot alarm-1280x1024 1280x1024 "panel:alarm"
# A running count full screen.
shoot fullscreen 480x800 "1006,1006,1006,1012,1004,1029,wait:1300"

# The option dialogs, by the menu commands that open them.
dialog general cmd:32836
dialog times cmd:32954
dialog format cmd:32822
dialog today dialog:32839
shoot dialog-general-portrait-dark 480x800 cmd:32836 dark
# The pattern editor, the device dialog and the language choice.
dialog pattern cmd:32799
dialog devices cmd:32957
dialog language cmd:32968
# Help -> About.
dialog about cmd:57664
# The pattern point dialog: the pattern editor, a point added and opened for editing.
dialog point "cmd:32799,cmd:32805,cmd:32794"
# The Display Panel dialog and the two choosers it opens.
dialog display cmd:32820
shoot color-chooser 480x800 "cmd:32820,1048"
shoot font-chooser 480x800 "cmd:32820,1051"
shoot color-chooser-1280x1024 1280x1024 "cmd:32820,1048"
shoot font-chooser-1280x1024 1280x1024 "cmd:32820,1051"
shoot color-chooser-240x320 240x320 "cmd:32820,1048"
shoot font-chooser-240x320 240x320 "cmd:32820,1051"
# The Count End Point Action dialog in a desktop window (its phone pictures come from its
# layout test below).
shoot endaction-1280x1024 1280x1024 cmd:32837
# The dialogs, pictured by their layout tests when the build holds those tests. The choosers
# show the folders they are in, so each test runs with a /tmp of its own (a private mount
# namespace): the pictures show the folders the test staged there, never this machine's.
# dialogs TEST FILTER NAME...: runs the test's filter and keeps the pictures named.
dialogs() {
    test=$build/$1
    filter=$2
    shift 2
    if [ ! -x "$test" ]; then
        echo "screenshots.sh: no $test, its dialog pictures stay as they are" >&2
        return 0
    fi
    if ! unshare --user --map-root-user --mount true 2>/dev/null; then
        echo "screenshots.sh: no private mount namespace here (unshare), so the pictures" \
            "of $1 stay as they are" >&2
        return 0
    fi
    # Inside the namespace /tmp is empty and its own; the pictures are written to a folder
    # of the build, outside it, so no folder of ours shows beside the staged ones.
    shots=$build/screenshot-shots
    rm -rf "$shots"
    mkdir -p "$shots"
    mkdir -m 700 "$shots/run"
    env QT_QPA_PLATFORM=offscreen HOME=/tmp TMPDIR=/tmp TAVREL_DIALOG_SHOTS="$shots" \
        XDG_RUNTIME_DIR="$shots/run" \
        timeout 120 unshare --user --map-root-user --mount sh -c \
        'mount -t tmpfs tmpfs /tmp && exec "$0" --gtest_filter="$1"' "$test" "$filter" \
        >"$work/log" 2>&1 || {
        cat "$work/log" >&2
        return 1
    }
    for name in "$@"; do
        cp "$shots/$name.png" "$out/$name.png"
        echo "$name.png by $(basename "$test")"
    done
    rm -rf "$shots"
}
dialogs tests/settings/options/settings_optiondialogs_test 'SetEditActionDlgTest.EveryControl*' \
    endaction-480x800 endaction-320x240 endaction-240x320
dialogs tests/settings/options/settings_optiondialogs_test 'SetDefinedTimerDlgTest.EveryControl*' \
    defined-timer-240x320 defined-timer-480x800 defined-timer-1280x1024
dialogs tests/settings/options/settings_optiondialogs_test 'SetAlarmDlgTest.FitsEveryScreen' \
    alarm-dialog-240x320 alarm-dialog-480x800 alarm-dialog-1280x1024
dialogs tests/filesel/filesel_soundselect_test 'SoundSelectDlgTest.EveryControl*:*RenameDialog*' \
    soundselect-file-480x800 soundselect-builtin-240x320 rename-480x800 \
    soundselect-file-1280x1024 rename-1280x1024
dialogs tests/filesel/filesel_chooser_test 'FileSelectDlgTest.EveryRowAndPaneFits*' \
    file-chooser-240x320 file-chooser-320x240 file-chooser-480x800 file-chooser-1280x1024
dialogs tests/filesel/filesel_property_test 'FilePropertyDlgTest.TheRowsSpreadOverEveryScreen' \
    file-property-240x320 file-property-480x800 file-property-1280x1024
