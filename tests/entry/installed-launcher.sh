#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as installed: the launcher in bin/ finds its two modules in the library folder
# of the install, answers a command without a window and starts the program.
# usage: installed-launcher.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log"
  exit 1
fi
launcher="$prefix/bin/tavrel"
if ls "$prefix/bin" | grep -q '\.so$'; then
  echo "a module was installed beside the launcher"; exit 1
fi
out=$("$launcher" --version)
if [ "$out" != "Tavrel $version" ]; then
  echo "--version printed: $out"; exit 1
fi
mkdir -p "$prefix/config" "$prefix/run"
chmod 700 "$prefix/run"
# The program shows its first panel, takes its picture and ends.
if ! env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$prefix/config" \
    XDG_RUNTIME_DIR="$prefix/run" DBUS_SESSION_BUS_ADDRESS="unix:path=$prefix/no-bus" \
    PULSE_SERVER="unix:$prefix/no-sound-server" TAVREL_SCREENSHOT="$prefix/shot.png" \
    TAVREL_SCREENSHOT_STEPS=wait:100 "$launcher" >"$prefix/run.log" 2>&1; then
  cat "$prefix/run.log"; exit 1
fi
if [ ! -s "$prefix/shot.png" ]; then
  cat "$prefix/run.log"; echo "the installed program showed no panel"; exit 1
fi
echo "the installed launcher answers and starts the program"
