#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates a desktop entry with desktop-file-validate. SingleMainWindow belongs to version 1.5
# of the desktop entry format; validators older than desktop-file-utils 0.27 do not know it
# and call it an unknown key. That one message is let through; any other fails the test.
set -u
entry=$1
out=$(desktop-file-validate "$entry" 2>&1)
status=$?
rest=$(printf '%s\n' "$out" | grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' | grep -v '^$')
if [ -n "$rest" ]; then
  printf '%s\n' "$rest"
  exit 1
fi
if [ "$status" -ne 0 ] && [ -z "$out" ]; then
  exit "$status"
fi
if [ -n "$out" ]; then
  echo "note: this desktop-file-validate does not know SingleMainWindow (desktop entry 1.5)"
fi
exit 0
