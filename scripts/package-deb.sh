#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Tavrel from a clean copy of this tree (the files git knows, as
# they are in the work tree, without any build folder), with dpkg-buildpackage -us -uc -b.
# Usage: scripts/package-deb.sh [OUTPUT_FOLDER]   (default: build-deb)
# OUTPUT_FOLDER gets the .deb files and the .changes and .buildinfo files. The copy the package
# is built in goes to a temporary folder, removed at the end, or to TAVREL_DEB_SOURCE_DIR,
# kept with its build folder (obj-*) for the package tests.
# DEB_BUILD_OPTIONS is taken from the environment; without it the build runs in parallel on
# every core and builds no test suite ("nocheck").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/build-deb}" && cd "${1:-$top/build-deb}" && pwd)
for tool in dpkg-buildpackage dh; do
  if ! command -v "$tool" >/dev/null; then
    echo "package-deb.sh: $tool is missing (scripts/setup.sh installs dpkg-dev and debhelper)" >&2
    exit 1
  fi
done
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-"nocheck parallel=$(nproc)"}
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)

started=$(date +%s)
rm -f "$out"/tavrel_* "$out"/tavrel-dbgsym_*
if [ -n "${TAVREL_DEB_SOURCE_DIR:-}" ]; then
  root=$TAVREL_DEB_SOURCE_DIR
  rm -rf "$root"/tavrel-* "$root"/tavrel_*
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
fi
src=$root/tavrel-$version
mkdir -p "$src"
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  # Tracked and new files as they stand, less those deleted in the work tree.
  (cd "$top" && git ls-files -z --cached --others --exclude-standard --deduplicate |
     while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
     tar --null -T - -cf -) | tar -C "$src" -xf -
else
  tar -C "$top" --exclude='./build*' -cf - . | tar -C "$src" -xf -
fi

(cd "$src" && dpkg-buildpackage -us -uc -b)
shopt -s nullglob
mv "$root"/tavrel_* "$root"/tavrel-dbgsym_* "$out"/
echo "package-deb.sh: built in $(($(date +%s) - started)) s:"
ls -l "$out"/*.deb
