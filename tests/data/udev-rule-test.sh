#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the udev rule through the real udevadm on a small sysfs tree of its own: an LED, a
# backlight and a vibrator, put over /sys in a mount namespace of this test alone, with the
# rule as the only one udev reads. The LED and backlight rules must apply on "add" and on
# "change" (what "udevadm trigger" sends), not on "remove", and their command, run on the
# tree, must give the group video write access; the vibrator must get the uaccess tag.
# Usage: udev-rule-test.sh RULES_FILE. Exits 77 (skipped) without root or udevadm.
set -euo pipefail
rules_file=$1
if [ "$(id -u)" -ne 0 ] || ! command -v udevadm >/dev/null || ! getent group video >/dev/null; then
  echo "skipped: needs root, udevadm (package udev) and the group video"
  exit 77
fi
if ! unshare --mount true 2>/dev/null; then
  echo "skipped: no mount namespace can be made here"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sys=$work/sys
# A device folder with its uevent, its subsystem link and its class link.
device() {
  local path=$1 subsystem=$2 name=$3
  mkdir -p "$sys/$path" "$sys/class/$subsystem"
  printf '%s\n' "${@:4}" > "$sys/$path/uevent"
  ln -s "$(realpath --relative-to="$sys/$path" "$sys/class/$subsystem")" "$sys/$path/subsystem"
  ln -s "$(realpath --relative-to="$sys/class/$subsystem" "$sys/$path")" "$sys/class/$subsystem/$name"
}
device devices/platform/leds-gpio/leds/green:status leds green:status
for f in brightness trigger delay_on delay_off; do echo 0 > "$sys/devices/platform/leds-gpio/leds/green:status/$f"; done
device devices/platform/backlight/backlight/panel backlight panel
for f in brightness bl_power; do echo 0 > "$sys/devices/platform/backlight/backlight/panel/$f"; done
device devices/platform/vibrator/input/input7 input input7 PRODUCT=0/0/0/0 NAME='"gpio-vibrator"'
echo gpio-vibrator > "$sys/devices/platform/vibrator/input/input7/name"
device devices/platform/vibrator/input/input7/event3 input event3 MAJOR=13 MINOR=67 DEVNAME=input/event3
mkdir -p "$work/rules" "$work/none"
cp "$rules_file" "$work/rules/"

# Runs a command with the tree as /sys and the rule as udev's only one.
in_tree() {
  unshare --mount bash -c '
    mount --bind "$1/sys" /sys && mount --bind "$1/rules" /etc/udev/rules.d &&
    mount --bind "$1/none" /lib/udev/rules.d && shift && "$@"' - "$work" "$@"
}
udev_test() {
  in_tree env SYSTEMD_DEVICE_VERIFY_SYSFS=0 udevadm test --action="$1" "$2" 2>&1
}

status=0
fail() { echo "FAIL: $*"; status=1; }
for device in /sys/class/leds/green:status /sys/class/backlight/panel; do
  for action in add change; do
    out=$(udev_test "$action" "$device")
    grep -q "^run: '/bin/sh -c 'cd /sys/devices/.* chgrp video" <<<"$out" ||
      fail "the rule does not apply to $device on $action"$'\n'"$out"
  done
  out=$(udev_test remove "$device")
  if grep -q "chgrp video" <<<"$out"; then fail "the rule applies to $device on remove"; fi
done
out=$(udev_test change /sys/class/input/event3)
grep -q "^TAGS=.*:uaccess:" <<<"$out" || fail "the vibrator gets no uaccess tag"$'\n'"$out"

# udevadm test only shows the command; run it as udev would on the tree and look at the result.
led=/sys/class/leds/green:status
command=$(udev_test change "$led" | sed -n "s/^run: '\(.*\)'\$/\1/p")
in_tree sh -c "$command"
for f in brightness trigger delay_on delay_off; do
  mode=$(stat -c '%G %A' "$sys/devices/platform/leds-gpio/leds/green:status/$f")
  [[ $mode == video\ -???rw?* ]] || fail "$led/$f is $mode after the rule's command"
done
if [ $status -eq 0 ]; then echo "the udev rule applies on add and change"; fi
exit $status
