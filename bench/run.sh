#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-run benchmark: builds a Release m2order, the floor program and an
# empty C program, generates the trees (one module, small, medium, max, and
# max with sources of about 40 KB), checks that m2order and the floor print
# the expected modules on each, times m2order against the empty program on
# the one-module tree and against the floor on the others, alternately (the
# floor alone, and the floor that also lists the directories the tool
# lists), and reports the peak resident memory. With gm2l (Debian package
# gm2-12) installed, also times it on copies of the medium tree and of a
# 1000-module tree. Then does the same (without gm2l) on a max-size tree for
# each pattern mix of gen_tree.py --mix, and times m2order on the two
# hostile trees of hostile_tree.py. Ends with the micro-benchmarks, the
# first-match look-ups among them on the trees of the mixes and on smaller
# tables of the mixed one, and a table of every measure beside its target.
#
# Environment: BUILD_DIR (default build-bench), WORK_DIR (default
# $BUILD_DIR/trees, recreated), ROUNDS and RUNS (default 6 and 10: each
# command runs ROUNDS*RUNS times per tree), MIXES (default all: the mixes to
# time, separated by blanks; empty for none), MICRO=0 to leave out the
# micro-benchmarks.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BUILD_DIR:-$root/build-bench}"
work="${WORK_DIR:-$build/trees}"
rounds="${ROUNDS:-6}"
runs="${RUNS:-10}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DM2ORDER_BENCH=ON -DM2ORDER_TESTS=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
tool="$build/m2order"
floor="$build/bench/m2order_floor"

echo "== machine"
echo "cpus: $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== trees"
rm -rf "$work"
mkdir -p "$work"
generate() {
  local name="$1"
  shift
  python3 "$here/gen_tree.py" "$work/$name" "$@"
  echo "$name: $*"
}
generate one --modules 1
generate small --modules 50
generate medium --modules 500 --imports 6 --dirs 8 --redirections 64
max_options=(--modules 2047 --imports 8 --header-lines 30 --dirs 16 --redirections 2047
  --lowercase 0.3 --catch-all 0.3)
generate max "${max_options[@]}"
# The same with sources of about 40 KB, as the large modules of real code
# are: a long body after the import section.
generate max-large "${max_options[@]}" --procedures 400
generate k1000 --modules 1000 --imports 8 --header-lines 30 --dirs 16 --redirections 2047 \
  --lowercase 0.3 --catch-all 0.3
read -r -a mixes <<<"${MIXES-inner suffix qmarks noliteral deep mixed}"
mix_trees=()
for mix in "${mixes[@]}"; do
  generate "max-$mix" "${max_options[@]}" --mix "$mix"
  mix_trees+=("max-$mix")
done
# Comment-heavy: the mixed table, and header comments as real code dresses them.
if [[ " ${mixes[*]} " == *" mixed "* ]]; then
  generate deco-mixed "${max_options[@]}" --mix mixed --comment-style decorated
  mix_trees+=(deco-mixed)
fi

echo "== sanity: both print the expected modules"
for tree in one small medium max max-large k1000 "${mix_trees[@]}"; do
  (cd "$work/$tree" && "$tool" Prog | cmp - expected.txt && "$floor" floor.lst | cmp - expected.txt &&
    "$floor" --list floor.lst | cmp - expected.txt)
  echo "$tree: ok ($(wc -l <"$work/$tree/expected.txt") lines)"
done

# The measures beside their targets, a line each: measure, tree, figure, target.
summary="$work/summary.tsv"
: >"$summary"
target() { printf '%s\t%s\t%s\t%s\n' "$@" >>"$summary"; }

# Runs compare.py on `tree` with the commands given, shows what it prints and
# enters the ratio of the first command to the one labelled `base` in the
# summary against `goal`.
compare() {
  local tree="$1" base="$2" goal="$3"
  shift 3
  python3 "$here/compare.py" --rounds "$rounds" --runs "$runs" "$work/$tree" "$@" |
    tee "$work/$tree.times"
  target "m2order/$base" "$tree" "$(sed -n "s|^  m2order/$base \([0-9.]*\),.*|\1|p" \
    "$work/$tree.times")" "$goal"
}

# Peak RSS in KB and minor page faults of one run, separated by a blank.
usage() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n -e 's/.*Maximum resident set size (kbytes): //p' \
    -e 's/.*Minor (reclaiming a frame) page faults: //p' | paste -sd' '
}

# Shows and enters the peak RSS and page faults of m2order on `tree`, and
# shows the floor's.
resources() {
  local tree="$1" tool_usage floor_usage
  read -r -a tool_usage <<<"$(cd "$work/$tree" && usage "$tool" Prog)"
  read -r -a floor_usage <<<"$(cd "$work/$tree" && usage "$floor" --list floor.lst)"
  echo "  peak RSS: m2order ${tool_usage[0]} KB, floor+dirs ${floor_usage[0]} KB;" \
    "page faults: m2order ${tool_usage[1]}, floor+dirs ${floor_usage[1]}"
  target "peak RSS (KB)" "$tree" "${tool_usage[0]}" "<= 16384"
  if [[ "$tree" != small && "$tree" != medium ]]; then
    target "page faults" "$tree" "${tool_usage[1]}" "<= 200"
  fi
}

echo "== start-up: a one-module tree against a C program that does nothing"
compare one empty "<= 1.2" "m2order=$tool Prog" "empty=$build/bench/m2order_empty"

echo "== whole runs ($rounds rounds of $runs runs each, alternating)"
for tree in small medium max max-large; do
  echo "$tree:"
  goal="<= 1.3"
  [[ "$tree" == max* ]] || goal="<= 1.1"
  compare "$tree" floor+dirs "$goal" \
    "m2order=$tool Prog" "floor=$floor floor.lst" "floor+dirs=$floor --list floor.lst"
  resources "$tree"
done

echo "== load: $(cut -d' ' -f1-3 /proc/loadavg)"

if ((${#mix_trees[@]} > 0)); then
  echo "== pattern mixes: whole runs ($rounds rounds of $runs runs each, alternating)"
  for tree in "${mix_trees[@]}"; do
    echo "$tree:"
    compare "$tree" floor+dirs "<= 1.3" \
      "m2order=$tool Prog" "floor=$floor floor.lst" "floor+dirs=$floor --list floor.lst"
    resources "$tree"
  done
  echo "== load: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

echo "== hostile trees: every name tried against every pattern (hostile_tree.py; target 5 s each)"
for kind in run qmarks; do
  tree="$work/hostile-$kind"
  python3 "$here/hostile_tree.py" "$tree" $([[ $kind == qmarks ]] && echo --qmarks)
  (cd "$tree" && "$tool" Prog | cmp - expected.txt)
  echo "hostile-$kind:"
  python3 "$here/compare.py" --rounds 1 --runs 3 --warmup 1 "$tree" "m2order=$tool Prog" |
    tee "$work/hostile-$kind.times"
  target "seconds" "hostile-$kind" \
    "$(awk '$1 == "m2order" { printf "%.2f", $3 / 1000 }' "$work/hostile-$kind.times")" "<= 5"
done

gm2l="$(command -v gm2-12 >/dev/null && gm2-12 -print-prog-name=gm2l || true)"
if [[ -x "$gm2l" ]]; then
  echo "== gm2l (GNU Modula-2 12) beside m2order"
  for tree in medium k1000 max; do
    # gm2l reads .mod files, finds them through -I and stops at ISO pragmas:
    # a copy with the pragma lines taken out and every source named *.mod.
    copy="$work/$tree-gm2l"
    cp -r "$work/$tree" "$copy"
    find "$copy" -iname '*.mod' | while read -r file; do
      sed -i '/^<\*.*\*>\r\?$/d' "$file"
      [[ "$file" == *.mod ]] || mv "$file" "${file%.*}.mod"
    done
    dirs="$(cd "$copy" && find . -mindepth 1 -type d -name 'd*' | sort | paste -sd:)"
    gm2l_run=("$gm2l" -M2RTS "-I.:$dirs" -o gm2l.txt Prog.mod)
    if ! (cd "$copy" && "${gm2l_run[@]}" >gm2l.err 2>&1) 2>/dev/null; then
      echo "$tree: gm2l fails: $(head -1 "$copy/gm2l.err")"
      continue
    fi
    echo "$tree: gm2l lists $(grep -vc '^#' "$copy/gm2l.txt") modules," \
      "m2order $(wc -l <"$work/$tree/expected.txt")"
    python3 "$here/compare.py" --rounds "$rounds" --runs "$runs" "$copy" \
      "gm2l=${gm2l_run[*]}" "m2order=$tool Prog"
  done
fi

if [[ "${MICRO:-1}" != 0 ]]; then
  echo "== micro-benchmarks"
  "$build/bench/m2order_micro_bench" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json \
    --benchmark_out="$work/micro.json" 2>&1 | grep -Ev '_(mean|stddev|cv) '
  # The scanner over comment-heavy text, for each kind of header comment,
  # its ceilings on the decorated comments, and over import clauses; what a
  # page of fresh memory costs here.
  python3 - "$work/micro.json" <<'EOF' >>"$summary"
import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") != "median":
        continue
    if run["name"].startswith("BM_ScanComments/"):
        print("scanner (GB/s)\t%s\t%.2f\t>= 8" % (run["run_name"], run["bytes_per_second"] / 1e9))
    elif run["name"].startswith("BM_ScanCeiling/"):
        print("scanner ceiling (GB/s)\t%s\t%.2f\t-" % (run["run_name"], run["bytes_per_second"] / 1e9))
    elif run["name"].startswith("BM_ScanImports"):
        print("scanner (GB/s)\timport clauses\t%.2f\t-" % (run["bytes_per_second"] / 1e9))
    elif run["name"].startswith("BM_FreshPages"):
        print("a fresh page (us)\tthe machine\t%.2f\t-" % (1e6 / run["items_per_second"]))
EOF

  echo "== first-match look-ups: CPU time per name, median (min-max) of 10 repetitions"
  # The mixed table cut to fewer lines shows how the time grows with the table.
  lookup_trees=("$work/max")
  for tree in "${mix_trees[@]}"; do lookup_trees+=("$work/$tree"); done
  if [[ " ${mixes[*]} " == *" mixed "* ]]; then
    for lines in 256 1024; do
      python3 "$here/gen_tree.py" "$work/mixed-$lines" "${max_options[@]}" --mix mixed \
        --redirections "$lines"
      lookup_trees+=("$work/mixed-$lines")
    done
  fi
  "$build/bench/m2order_pattern_set_bench" --benchmark_repetitions=10 \
    --benchmark_out_format=json --benchmark_out="$work/pattern_set.json" "${lookup_trees[@]}" \
    >/dev/null
  python3 - "$work/pattern_set.json" "$summary" <<'EOF'
import json, statistics, sys
runs = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("run_type") == "iteration":
        unit = {"ns": 1, "us": 1e3, "ms": 1e6}[run["time_unit"]]
        runs.setdefault(run["run_name"], []).append(run["cpu_time"] * unit)
for name, times in runs.items():
    print("%-24s %11.0f ns  (%.0f-%.0f)" % (name, statistics.median(times), min(times),
                                             max(times)))
    if name == "Build/max":
        with open(sys.argv[2], "a") as summary:
            summary.write("pattern-set build (ms)\tmax\t%.3f\t<= 0.2\n"
                          % (statistics.median(times) / 1e6))
EOF
fi

echo "== targets (measure, tree, figure, target)"
column -t -s $'\t' "$summary"
