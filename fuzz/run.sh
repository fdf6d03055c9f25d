#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Usage: fuzz/run.sh SECONDS [TARGET...]
#
# Builds the fuzz targets in build-fuzz (configuring it with clang++ the first
# time) and fuzzes each TARGET (default: all) for SECONDS seconds, as many
# targets at once as there are processors. Each target starts from its committed seed corpus, copied to
# build-fuzz/fuzz-runs/TARGET/corpus so that new inputs stay out of the
# source tree; crash, leak and timeout inputs land in
# build-fuzz/fuzz-runs/TARGET/artifacts. Exits non-zero when any target
# failed.
set -uo pipefail
cd "$(dirname "$0")/.."

if (($# < 1)) || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
((${#targets[@]} > 0)) || targets=(scanner imports redirections wildcard pattern_set whole_run)

build=build-fuzz
if [[ ! -f $build/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B "$build" -DM2ORDER_FUZZ=ON -DM2ORDER_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
cmake --build "$build" -j "$(nproc)" || exit 1

# Longest input per target: a source line stops at 1024 characters and a
# redirection line at 4096, so the inputs need only go a little past them;
# the scanner gets room for long runs of lines, deep nesting, and text that
# crosses its 64 KB read blocks twice.
max_len() {
  case $1 in
    scanner) echo 140000 ;;
    redirections | whole_run | pattern_set) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# Fuzzes one target; its output goes to its log, and a summary of the log to
# standard output once it is done.
fuzz_target() {
  local target=$1 fuzzer=$build/fuzz/${1}_fuzzer work=$build/fuzz-runs/$1 status=0
  if [[ ! -x $fuzzer ]]; then
    echo "no fuzz target $target" >&2
    return 1
  fi
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -n fuzz/corpus/"$target"/* "$work/corpus/"
  "$fuzzer" "$work/corpus" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" 2>"$work/log" || status=$?
  echo "== $target: $seconds s"
  ((status == 0)) || tail -n 40 "$work/log"
  grep -E '^(==[0-9]+==|SUMMARY|stat::number_of_executed_units|stat::peak_rss_mb)|Test unit written' \
    "$work/log"
  return "$status"
}

declare -A running=()  # pid -> target
failed=()
# Waits for one running target and notes it when it failed.
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  ((status == 0)) || failed+=("${running[$pid]}")
  unset "running[$pid]"
}

for target in "${targets[@]}"; do
  while ((${#running[@]} >= $(nproc))); do reap; done
  fuzz_target "$target" &
  running[$!]=$target
done
while ((${#running[@]} > 0)); do reap; done

if ((${#failed[@]} > 0)); then
  echo "failed: ${failed[*]} (logs in $build/fuzz-runs/TARGET/log)" >&2
  exit 1
fi
