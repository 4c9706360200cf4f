#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package's tests, one step a call (tests/package/CMakeLists.txt):
#   build     builds the package with scripts/package-deb.sh into OUT
#   contents  the package holds every file of the install and the kinds of file a user needs;
#             lintian reports no error and no warning, and every other tag is explained
#   install   installs the package into a throw-away Debian root (mmdebstrap, cached; else an
#             empty root through dpkg --root), runs it there, and removes it leaving nothing
#   relocate  installs the package's build with another libexec folder under another prefix,
#             moves the tree and checks that the program finds its helper and languages
# Usage: package-test.sh STEP OUT PROJECT_VERSION. Exits 77 for a step that cannot run here.
set -euo pipefail
step=$1
out=$2
project_version=$3
top=$(cd "$(dirname "$0")/../.." && pwd)

skip() {
  echo "skipped: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  failed=1
}
failed=0

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$out/tavrel_${version}_${arch}.deb
changes=$out/tavrel_${version}_${arch}.changes
src=$out/src/tavrel-$version

case $step in
build)
  # CI keeps to its time by building in parallel and without the test suite.
  DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" TAVREL_DEB_SOURCE_DIR="$out/src" \
    "$top/scripts/package-deb.sh" "$out"
  [ -f "$deb" ] || fail "no $deb"
  ;;

contents)
  [ "$version" = "$project_version" ] ||
    fail "debian/changelog is at $version, the project at $project_version"
  listed=$(dpkg-deb -c "$deb" | awk '{ sub(/^\./, "", $6); print $6 }' | sed 's|/$||')
  # Every file the install step wrote (its manifest, below the package's folder) is packed.
  manifest=$(echo "$src"/obj-*/install_manifest.txt)
  [ -s "$manifest" ] || fail "no install manifest in $src"
  while IFS= read -r file; do
    path=${file#"$src/debian/tavrel"}
    # dh_compress packs the manual pages compressed.
    [[ $path != /usr/share/man/* ]] || path=$path.gz
    grep -qxF -- "$path" <<<"$listed" || fail "the package lacks $path of the install"
  done <"$manifest"
  # And those are what a user needs.
  multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
  expected=(
    /usr/bin/tavrel
    "/usr/lib/$multiarch/tavrel/tavrel-program.so"
    "/usr/lib/$multiarch/tavrel/tavrel-windowless.so"
    "/usr/lib/$multiarch/tavrel/tavrel-status.so"
    /usr/libexec/tavrel/tavrel-wake-alarm
    "/usr/lib/$multiarch/tavrel/Language/Deutsch.so"
    "/usr/lib/$multiarch/tavrel/Language/日本語.so"
    /usr/share/applications/org.tavrel.Tavrel.desktop
    /usr/share/metainfo/org.tavrel.Tavrel.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/org.tavrel.Tavrel.svg
    /usr/share/icons/hicolor/symbolic/apps/org.tavrel.Tavrel-symbolic.svg
    /lib/udev/rules.d/70-tavrel.rules
    /usr/share/man/man1/tavrel.1.gz
    /usr/share/tavrel/help/Vantor.htm
    /usr/share/doc/tavrel/copyright
  )
  for size in 16 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/org.tavrel.Tavrel.png")
  done
  for path in "${expected[@]}"; do
    grep -qxF -- "$path" <<<"$listed" || fail "the package lacks $path"
  done
  # No installed file points at a placeholder address.
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked"
  placeholders=$(grep -rlE 'https?://[^ "<]*\.(example|invalid|test)([/" <]|$)' "$unpacked" || true)
  rm -rf "$unpacked"
  [ -z "$placeholders" ] || fail "placeholder addresses in: $placeholders"
  echo "package: $(stat -c %s "$deb") bytes packed, $(dpkg-deb -f "$deb" Installed-Size) KiB installed"
  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
  echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"

  if ! command -v lintian >/dev/null; then
    fail "lintian is missing (scripts/setup.sh installs it)"
  else
    report=$(lintian --display-info --fail-on error,warning --tag-display-limit 0 "$changes" 2>&1) ||
      fail "lintian reports errors or warnings"
    echo "lintian:"
    printf '%s\n' "${report:-(nothing)}"
    # Each tag that remains is explained in debian/README.source.
    for tag in $(printf '%s\n' "$report" | sed -n 's/^[EWIPX]: [^:]*: \([a-z0-9-]*\).*/\1/p' | sort -u); do
      grep -qw -- "$tag" "$top/debian/README.source" ||
        fail "lintian's $tag is not explained in debian/README.source"
    done
  fi
  ;;

install)
  [ "$(id -u)" -eq 0 ] || skip "the throw-away root needs root"
  cache=${TAVREL_PACKAGE_ROOT_CACHE:-/var/cache/tavrel-package-test}
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  root=$(mktemp -d /var/tmp/tavrel-root.XXXXXX)
  trap 'rm -rf "$root"' EXIT
  chmod 755 "$root"
  # The root is a Debian system with what the package depends on, so that dpkg -i itself
  # checks the Depends; it is made once per list of dependencies and kept as a tarball between
  # runs. Where it cannot be made, the package goes into an empty root with dpkg --root and
  # runs from there on this machine's libraries.
  make_chroot() {
    unshare --mount --pid --fork true 2>/dev/null || { echo "no mount and process namespace"; return 1; }
    local depends key tarball
    depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' | sort -u | paste -sd, -)
    key=$(printf '%s %s' "$suite" "$depends" | sha256sum | cut -c1-16)
    tarball=$cache/root-$suite-$key.tar
    mkdir -p "$cache"
    if [ ! -f "$tarball" ]; then
      command -v mmdebstrap >/dev/null || { echo "mmdebstrap is missing"; return 1; }
      local mirrors=() file
      for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
        [ -s "$file" ] && mirrors+=("$file")
      done
      echo "making the throw-away root ($suite with $depends) into $tarball"
      if ! mmdebstrap --variant=apt --format=tar --include="$depends" "$suite" "$tarball.new" \
          "${mirrors[@]}" </dev/null >"$cache/mmdebstrap.log" 2>&1; then
        tail -5 "$cache/mmdebstrap.log"
        rm -f "$tarball.new"
        echo "mmdebstrap could not make the root (is the Debian registry reachable?)"
        return 1
      fi
      mv "$tarball.new" "$tarball"
    fi
    tar -C "$root" -xf "$tarball"
  }
  if [ "${TAVREL_PACKAGE_ROOT_MODE:-chroot}" = chroot ] && make_chroot; then
    mode=chroot
    cp "$deb" "$root/tmp/tavrel.deb"
    # A shell command in the root, with a /proc of its own (the launcher reads /proc/self/exe)
    # and the host's /dev.
    in_root() {
      unshare --mount --pid --fork --mount-proc="$root/proc" \
        sh -c 'mount --rbind /dev "$1/dev" && chroot "$1" /bin/sh -c "$2"' - "$root" "$1"
    }
    prefix=
    dpkg_root=()
    home=/tmp/u
  else
    command -v dpkg >/dev/null || skip "neither a chroot nor dpkg --root can be had here"
    echo "no chroot: installing with dpkg --root into an empty root instead"
    mode=dpkg-root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp"
    touch "$root/var/lib/dpkg/status"
    cp "$deb" "$root/tmp/tavrel.deb"
    in_root() { sh -c "$1"; }
    prefix=$root
    # The maintainer scripts run on this machine, with DPKG_ROOT naming the root.
    dpkg_root=(--root="$root" --force-script-chrootless)
    home=$root/tmp/u
  fi
  # What the root holds, less what dpkg and the test write there by their nature.
  snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/lib/dpkg \
       -o -path ./var/log -o -path ./var/cache/debconf -o -path ./run \) -prune -o -print | sort)
  }
  before=$(snapshot)
  force=()
  [ "$mode" = chroot ] || force=(--force-depends)
  in_root "dpkg ${dpkg_root[*]} ${force[*]} -i $prefix/tmp/tavrel.deb" || fail "dpkg -i failed"
  in_root "getcap $prefix/usr/libexec/tavrel/tavrel-wake-alarm" | grep -q cap_wake_alarm ||
    fail "the postinst did not give the helper cap_wake_alarm"
  in_root "$prefix/usr/bin/tavrel --version" | grep -qx "Tavrel $project_version" ||
    fail "tavrel --version"
  # A normal user, whose help says nothing of a machine that will not be woken: the helper
  # is found and armed by its capability alone.
  user_env="mkdir -p $home/config $home/run && chown -R 65534:65534 $home && chmod 700 $home/run &&
    env -i PATH=/usr/bin:/bin HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run \
    setpriv --reuid=65534 --regid=65534 --clear-groups"
  help=$(in_root "$user_env $prefix/usr/bin/tavrel --help") || fail "tavrel --help failed"
  grep -q -- '--export-settings' <<<"$help" || fail "tavrel --help shows no options"
  if grep -q 'will not be woken' <<<"$help"; then fail "the installed helper does not arm: $help"; fi
  exported=$(in_root "$user_env $prefix/usr/bin/tavrel --export-settings -") ||
    fail "tavrel --export-settings - failed"
  grep -q '^Windows Registry Editor Version 5.00' <<<"$exported" || fail "the export is no .reg text"
  files=$(in_root "dpkg ${dpkg_root[*]} -L tavrel")
  in_root "dpkg ${dpkg_root[*]} --purge tavrel" || fail "dpkg --purge failed"
  after=$(snapshot)
  left=$(comm -13 <(echo "$before") <(echo "$after"))
  [ -z "$left" ] || fail "the removal left behind: $left"
  gone=$(comm -23 <(echo "$before") <(echo "$after"))
  [ -z "$gone" ] || fail "the install or removal took away: $gone"
  for file in $files; do
    [ -d "$root$file" ] || [ ! -e "$root$file" ] || fail "dpkg --purge left $file"
  done
  echo "installed ($mode, $suite), ran --version, --help, --export-settings -, removed:" \
       "$(wc -l <<<"$files") paths, none left"
  ;;

relocate)
  # The package's build again, with the helper in lib/ instead of libexec/, installed under a
  # prefix the build was not configured for, then moved: the program must find its own parts.
  build=$(echo "$src"/obj-*)
  [ -d "$build" ] || fail "no build folder in $src"
  # The package puts the udev rule in /lib/udev/rules.d; this install keeps it under its prefix.
  cmake -S "$src" -B "$build" -DCMAKE_INSTALL_LIBEXECDIR=lib \
        -DTAVREL_UDEV_RULES_DIR=lib/udev/rules.d >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cmake --install "$build" --prefix "$work/first" >/dev/null
  [ -x "$work/first/lib/tavrel/tavrel-wake-alarm" ] || fail "the helper is not in lib/tavrel"
  mv "$work/first" "$work/moved"
  tavrel=$work/moved/bin/tavrel
  mkdir -p "$work/home/config" "$work/home/run" "$work/home/bin"
  chmod 700 "$work/home/run"
  # No wake-up of this machine is scheduled by the test's program.
  printf '#!/bin/sh\nexit 1\n' >"$work/home/bin/systemd-run"
  cp "$work/home/bin/systemd-run" "$work/home/bin/systemctl"
  chmod +x "$work/home/bin/"*
  environment=(HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/run"
               PATH="$work/home/bin:$PATH" LANG=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen
               TAVREL_DIAGNOSTICS=1 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
  run() {
    env -u LC_ALL -u LC_MESSAGES "${environment[@]}" "$tavrel" "$@"
  }
  help=$(run --help)
  if grep -q 'will not be woken' <<<"$help"; then fail "the moved tree's helper is not found: $help"; fi
  # The first start on a German desktop chooses the German module of the moved tree.
  env -u LC_ALL -u LC_MESSAGES "${environment[@]}" "$tavrel" >"$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q 'first panel shown' "$work/log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || fail "the program ended with $?: $(cat "$work/log")"
  grep -q 'first panel shown' "$work/log" || fail "the program showed no panel: $(cat "$work/log")"
  settings=$(run --export-settings -)
  grep -q '"UI_LANG_ID"=dword:00000407' <<<"$settings" || fail "German was not chosen: $settings"
  grep -q "\"$work/moved/lib/.*tavrel/Language/Deutsch.so\"" <<<"$settings" ||
    fail "the language module is not the moved tree's: $(grep -i lang <<<"$settings")"
  ;;
*)
  echo "unknown step $step"
  exit 2
  ;;
esac
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "package $step: passed"
