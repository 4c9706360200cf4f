#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Tavrel needs to build, run and test, when they are
# missing. Uses sudo when not run as root. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools
  # tests/support/QueuedInput.h: input queued as the window system queues it
  qt6-base-private-dev
  libsqlite3-dev libpulse-dev libsndfile1-dev libicu-dev libdbus-1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  pulseaudio pulseaudio-utils sox dbus
  fonts-dejavu-core xdg-utils desktop-file-utils
  # the Japanese language module's texts in the screenshots and on a desktop without them
  fonts-ipafont-gothic
  # the install step gives the wake-alarm helper its capability; its tests run it as a
  # normal user through setpriv (util-linux)
  libcap2-bin util-linux
  # tests/data: the metainfo's validator
  appstream
  # scripts/measure-exit.py: a private X server and the window-close helper; libxcb for the
  # X11 startup notification (platform/x11)
  xvfb libxcb1-dev
  # scripts/measure-unseen-wakeups.py: unmaps the program's window on that server
  xdotool
  # Qt's Wayland platform; the xdg-activation client (platform/wayland); a headless Weston
  # and sway (which offers xdg-activation) for the tests that run the program on them
  qt6-wayland libwayland-dev wayland-protocols weston sway
  # a real notification server for tests/app/notify
  dunst
  # tests/app/control: the i3blocks block of docs/STATUS-BARS.md, run by i3blocks itself
  i3blocks
  # data/: the icons drawn from the SVG and the manual page from its scdoc source;
  # tests/data: man's check of the page and the real udevadm for the udev rule
  librsvg2-bin scdoc man-db udev
  # scripts/package-deb.sh and tests/package: the Debian package, lintian, and the throw-away
  # Debian root the package is installed into
  dpkg-dev debhelper lintian mmdebstrap
  # scripts/check-portable.sh: the wake-alarm helper built with musl
  musl-tools
  # scripts/accessibility-tree.py: the accessibility bus and the AT-SPI bindings that walk
  # the program's tree; the spoken status's speech-dispatcher client header
  at-spi2-core python3-gi gir1.2-atspi-2.0 libspeechd-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
