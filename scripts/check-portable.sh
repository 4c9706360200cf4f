#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Catches calls that only the GNU C library has, where a musl system (postmarketOS, Alpine)
# would not build:
# - builds the wake-alarm helper with musl-gcc (Debian musl-tools), against the kernel's
#   headers alone beside musl's;
# - compiles every source of the program that includes a C library or system header in strict
#   POSIX.1-2008 mode: -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700 (realpath is one of the
#   X/Open interfaces of POSIX) and no _GNU_SOURCE, with the flags of the build's
#   compile_commands.json less the TAVREL_HAVE_* definitions, so that each fallback for a call
#   some C libraries lack is compiled too. A source that needs Linux's extensions says so by
#   defining _GNU_SOURCE or _DEFAULT_SOURCE itself, with the reason.
# Usage: scripts/check-portable.sh BUILD_FOLDER (a configured build, such as build-test)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

if command -v musl-gcc >/dev/null; then
  # musl's compiler wrapper sees no system header: the kernel's come in alone.
  mkdir -p "$work/kernel"
  ln -s /usr/include/linux "$work/kernel/linux"
  ln -s /usr/include/asm-generic "$work/kernel/asm-generic"
  ln -s "/usr/include/$(gcc -print-multiarch)/asm" "$work/kernel/asm"
  if musl-gcc -std=c11 -Wall -Wextra -Werror -O2 -I"$top" -isystem "$work/kernel" \
      "$top/wakealarm/wake-alarm.c" -o "$work/tavrel-wake-alarm"; then
    echo "check-portable: the wake-alarm helper builds with musl"
  else
    echo "check-portable: the wake-alarm helper does not build with musl"
    status=1
  fi
else
  echo "check-portable: musl-gcc is missing (scripts/setup.sh installs musl-tools)"
  status=1
fi

# libstdc++ is built for glibc and uses a few of its GNU calls in its own headers (the clock
# waits of its mutexes, the futex of its atomic waits); these switches make it do without, so
# that only the program's own calls are judged.
cat >"$work/posix-libstdcxx.h" <<'SHIM'
#include <bits/c++config.h>
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
#undef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK
#undef _GLIBCXX_HAVE_LINUX_FUTEX
SHIM

python3 - "$top" "$build" "$work/posix-libstdcxx.h" <<'PY' || status=1
import concurrent.futures, json, os, re, shlex, subprocess, sys

top, build, shim = sys.argv[1:]
system_header = re.compile(
    r'#\s*include\s*<(unistd|fcntl|dlfcn|poll|spawn|dirent|pwd|grp|signal|csignal|sched|'
    r'termios|pthread|time|ctime|sys/[a-z_]+|linux/[a-z_]+|netinet/[a-z_]+)\.?h?>')
# A source's own request for Linux's extensions, before its first include.
own_request = re.compile(r'^#define (_GNU_SOURCE|_DEFAULT_SOURCE) 1$', re.M)
folders = ('app', 'count', 'entry', 'filesel', 'language', 'output', 'panels', 'platform',
           'res', 'settings')
commands = json.load(open(os.path.join(build, 'compile_commands.json')))
jobs = []
for entry in commands:
    source = os.path.realpath(os.path.join(entry['directory'], entry['file']))
    relative = os.path.relpath(source, top)
    if not source.endswith('.cpp') or not (relative == 'main.cpp' or relative.startswith(
            tuple(f + '/' for f in folders))):
        continue
    text = open(source, encoding='utf-8', errors='replace').read()
    if not system_header.search(text):
        continue
    arguments = shlex.split(entry['command']) if 'command' in entry else list(entry['arguments'])
    kept, skip = [], False
    for argument in arguments[1:]:
        if skip:
            skip = False
        elif argument in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
        elif argument in ('-c', '-MD', '-MMD') or argument.startswith('-fsanitize') or \
                argument.startswith('-DTAVREL_HAVE_') or \
                os.path.realpath(os.path.join(entry['directory'], argument)) == source:
            pass
        else:
            kept.append(argument)
    # The libstdc++ switches come first, so a source's own request is given before them.
    requested = ['-D%s=1' % name for name in own_request.findall(text)]
    command = [arguments[0]] + kept + ['-U_GNU_SOURCE', '-D_POSIX_C_SOURCE=200809L',
                                       '-D_XOPEN_SOURCE=700'] + requested + [
                                       '-include', shim, '-fsyntax-only', source]
    jobs.append((relative, command, entry['directory']))

def check(job):
    relative, command, folder = job
    return relative, subprocess.run(command, cwd=folder, capture_output=True, text=True)

failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
    for relative, result in pool.map(check, jobs):
        if result.returncode != 0:
            failed += 1
            print(f'check-portable: {relative} does not build without _GNU_SOURCE:')
            print('\n'.join(line for line in result.stderr.splitlines() if 'error' in line))
print(f'check-portable: {len(jobs)} sources that use the C library directly, '
      f'{failed} with a GNU-only call')
sys.exit(1 if failed else 0)
PY
exit $status
