#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every libFuzzer target of a fuzz build for SECONDS each and prints, per target, the
# executions and the coverage libFuzzer reached.
#
#   scripts/fuzz.sh BUILD SECONDS [TARGET...]
#
# Without TARGETs every target runs.
# BUILD is configured as a fuzz build (clang, -DTAVREL_FUZZ=ON) when it does not exist yet,
# and the targets are built when needed. Targets run side by side, FUZZ_JOBS at once (at
# most 6, the default). Corpora grow in fuzz-work/corpus/<target> (gitignored) from one run to
# the next, seeded from the source tree; logs go to fuzz-work/logs and the inputs that crash
# to fuzz-work/crashes/<target>/; a target that crashes is started again for the time left.
# Give FUZZ_WORK to keep them elsewhere. The exit status is 1 when a target crashed.
set -euo pipefail

if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 BUILD SECONDS [TARGET...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1")
seconds=$2
shift 2
work=$(realpath -m "${FUZZ_WORK:-$root/fuzz-work}")
jobs=${FUZZ_JOBS:-6}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]] || [ "$jobs" -gt 6 ]; then
  echo "FUZZ_JOBS must be 1 to 6" >&2
  exit 2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTAVREL_FUZZ=ON \
    -DTAVREL_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
elif ! grep -q '^TAVREL_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
  echo "$build is not a fuzz build (configure it with -DTAVREL_FUZZ=ON, or name a new folder)" >&2
  exit 2
fi
# The list of targets is written by the configure step; refresh it so new targets show up.
cmake "$build" >/dev/null
list=$work/targets.tsv
mkdir -p "$work/logs"
if [ $# -eq 0 ]; then
  cp "$build/fuzz/targets.tsv" "$list"
else
  for name in "$@"; do
    if ! grep -q "^$name"$'\t' "$build/fuzz/targets.tsv"; then
      echo "no fuzz target $name in $build" >&2
      exit 2
    fi
  done
  grep -F -f <(printf '%s\t\n' "$@") "$build/fuzz/targets.tsv" >"$list"
fi
mapfile -t names < <(cut -f1 "$list")
ninja -C "$build" -j6 "${names[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen

# Runs one target for the whole time. A crash ends a libFuzzer run, so the target is started
# again on its grown corpus for the time left, until it has crashed 10 times; each crash
# leaves its input in the target's crash folder.
run_one() {
  local name=$1 binary=$2 seeds=$3 dict=$4 extra=$5
  local corpus=$work/corpus/$name crashes=$work/crashes/$name/ log=$work/logs/$name.log
  mkdir -p "$corpus" "$crashes"
  local options=(-print_final_stats=1 -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$crashes")
  if [ "$dict" != - ]; then options+=(-dict="$dict"); fi
  # Options of the target's own, such as silencing a library that writes to stderr.
  if [ "$extra" != - ]; then
    local -a more
    read -r -a more <<<"$extra"
    options+=("${more[@]}")
  fi
  local deadline=$((SECONDS + seconds)) left
  : >"$log"
  while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ]; do
    "$binary" "${options[@]}" -max_total_time="$left" "$corpus" "$seeds" >"$log.run" 2>&1 || true
    cat "$log.run" >>"$log"
    if ! grep -q 'Test unit written to' "$log.run" ||
      [ "$(grep -c 'Test unit written to' "$log")" -ge 10 ]; then
      break
    fi
  done
  rm -f "$log.run"
}

echo "Fuzzing ${#names[@]} targets for ${seconds} s each, $jobs at once; logs in $work/logs"
running=0
while IFS=$'\t' read -r name binary seeds dict extra; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" "$binary" "$seeds" "$dict" "$extra" &
  running=$((running + 1))
done <"$list"
wait || true

status=0
printf '\n%-28s %14s %8s %8s %8s  %s\n' target executions cov ft corpus result
while IFS=$'\t' read -r name _; do
  log=$work/logs/$name.log
  # Every run of the target prints its executions; a target started again adds them up.
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" |
    awk '{ sum += $1 } END { if (NR) print sum }')
  # The last status line: the final DONE line, or the last one before a crash.
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  crashed=$(grep -c 'Test unit written to' "$log" || true)
  result=ok
  if [ "$crashed" -gt 0 ]; then
    result="$crashed crashes, first: $(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | head -1)"
    status=1
  elif ! grep -q 'DONE' "$log"; then
    result="did not finish, see $log"
    status=1
  fi
  printf '%-28s %14s %8s %8s %8s  %s\n' "$name" "${executions:-?}" "${cov:-?}" "${ft:-?}" \
    "${corp:-?}" "$result"
done <"$list"
exit $status
