#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the top of every source
# file git knows that lacks one: "//" for C and C++, "#" for CMake, shell, Python, the
# Debian rules and scripts and the udev rule (after a "#!" line). A file that names another
# licence in its own SPDX line keeps it.
# Usage: scripts/spdx-headers.sh [--check]   (--check changes nothing and lists what lacks it)
# Exits 77 outside a git work tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
check=0
[ "${1:-}" = --check ] && check=1
line='SPDX-License-Identifier: GPL-3.0-or-later'
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "spdx-headers.sh: not a git work tree, so there is no list of source files"
  exit 77
fi
missing=0

while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case $file in
    *.c | *.cpp | *.h) comment='//' ;;
    *CMakeLists.txt | *.cmake | *.sh | *.py | .ci/run | debian/rules | debian/*.postinst | *.rules) comment='#' ;;
    *) continue ;;
  esac
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier:' && continue
  missing=$((missing + 1))
  if [ "$check" = 1 ]; then
    echo "$file has no SPDX-License-Identifier line"
    continue
  fi
  if head -n 1 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; echo "$comment $line"; tail -n +2 "$file"; } >"$file.spdx"
  else
    { echo "$comment $line"; cat "$file"; } >"$file.spdx"
  fi
  chmod --reference="$file" "$file.spdx"
  mv "$file.spdx" "$file"
done < <(git ls-files -z)

if [ "$check" = 1 ] && [ "$missing" -gt 0 ]; then
  echo "$missing source files lack the licence line: scripts/spdx-headers.sh adds it"
  exit 1
fi
[ "$check" = 1 ] || echo "spdx-headers.sh: added the licence line to $missing files"
