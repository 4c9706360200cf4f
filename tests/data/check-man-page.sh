#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the built manual page against the program: every option that "tavrel --help" names is
# described there, the sections a user looks for are present, and man(1) formats it without a
# warning (as lintian checks it).
# Usage: check-man-page.sh TAVREL MAN_PAGE
set -u
tavrel=$1
page=$2
status=0
help=$("$tavrel" --help) || { echo "tavrel --help failed"; exit 1; }
# roff writes a hyphen as "\-".
roff=$(sed 's/\\-/-/g' "$page")
for option in $(printf '%s\n' "$help" | grep -oE -- '(^|[[:space:]])--?[a-z][a-z-]*' | tr -d ' ' | sort -u); do
  if ! printf '%s\n' "$roff" | grep -qF -- "$option"; then
    echo "the manual page does not describe $option"
    status=1
  fi
done
for section in OPTIONS "EXIT STATUS" "D-BUS INTERFACE" HELPER ENVIRONMENT FILES; do
  if ! printf '%s\n' "$roff" | grep -q "^\.SH $section\$"; then
    echo "the manual page has no section $section"
    status=1
  fi
done
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf 'man reports:\n%s\n' "$warnings"
  status=1
fi
exit $status
