#!/usr/bin/env bash
# Times quillmere-cli side by side with the least work each job needs, on synthetic trees, and
# writes one table of medians and ratios (bench/out/summary.md).
#   bench/run.sh [BUILD_DIR]    (default: build; run scripts/build.sh first)
# Settings (environment):
#   BENCH_SIZES    file counts of the trees (default "20000 100000"; add 1000000 for the big case)
#   BENCH_ON       file systems: "ext4" (BENCH_DIR, default /var/tmp/quillmere-bench) and/or
#                  "tmpfs" (BENCH_TMPFS_DIR, default /dev/shm/quillmere-bench); default both.
#                  /dev/shm may hold too few files for the 1000000 case: three copies of the
#                  tree need over 3 million; mount a tmpfs of its own for it, e.g.
#                  mount -t tmpfs -o size=16G,nr_inodes=8M tmpfs /mnt/bench; BENCH_TMPFS_DIR=/mnt/bench
#   BENCH_RUNS     runs per measurement (default 5; medians are reported)
#   BENCH_BEFORE   another quillmere-cli to time beside this one (an older build), optional
#   BENCH_SAME_NAME  files all named cover.jpg in the same-name case (default 10000)
#   BENCH_UNIQUE   files of the tree without clashes, flattened with --skip-identical on and off
#                  (default 100000)
#   BENCH_PAIRS    pairs of identical 16 KiB files flattened with --skip-identical (default 10000)
#   BENCH_FASTWALK   fastwalk.c, the tightest C loop a flatten or a copy can be held against
#                  (default ../shared/bench/fastwalk.c beside the checkout); built at bench time,
#                  left out with a note when it is not there
# Each run gets a fresh copy of its tree. Trees are made once and kept.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
cli="$build/cli/quillmere-cli"
baseline="$build/bench/flatten_baseline"
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || apt-get install -y -qq hyperfine time >/dev/null
done
# The benchmarks are built only when asked for: this turns them on in the build folder, and
# brings them up to date with the engine they time (a stale one would time older code).
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here/.." -B "$build" -DQUILLMERE_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target quillmere-cli flatten_baseline history_bench window_bench controller_bench
fi
[ -x "$cli" ] && [ -x "$baseline" ] || { echo "build $cli and $baseline first" >&2; exit 2; }

# The yardstick at the physical limit: one lstat of the target and one rename a file, in plain C.
fastwalk_source="${BENCH_FASTWALK:-$here/../../shared/bench/fastwalk.c}"
fastwalk=
if [ -f "$fastwalk_source" ]; then
  fastwalk="$build/bench/fastwalk"
  gcc -O2 -o "$fastwalk" "$fastwalk_source"
else
  echo "note: $fastwalk_source not found; the fastwalk yardstick is left out" >&2
fi

sizes="${BENCH_SIZES:-20000 100000}"
places="${BENCH_ON:-ext4 tmpfs}"
runs="${BENCH_RUNS:-5}"
same="${BENCH_SAME_NAME:-10000}"
unique="${BENCH_UNIQUE:-100000}"
pairs="${BENCH_PAIRS:-10000}"
before="${BENCH_BEFORE:-}"
out="$here/out"
mkdir -p "$out"
rm -f "$out"/*.json
results="$out/results.tsv"
: >"$results"

folderOf() {
  case "$1" in
    ext4) echo "${BENCH_DIR:-/var/tmp/quillmere-bench}" ;;
    tmpfs) echo "${BENCH_TMPFS_DIR:-/dev/shm/quillmere-bench}" ;;
  esac
}

# Times the commands given as name=command pairs, each after `prepare`, and appends
# "case<TAB>name<TAB>median seconds" to the results; for a flatten or an undo also its user time
# (hyperfine's mean), which the work a run does beside its system calls shows in.
measure() {
  local label=$1 prepare=$2
  shift 2
  local args=() pair
  for pair in "$@"; do
    args+=(-n "${pair%%=*}" "${pair#*=}")
  done
  local json="$out/$(echo "$label" | tr -c 'a-zA-Z0-9' '_').json"
  hyperfine --style basic --runs "$runs" ${prepare:+--prepare "$prepare"} --export-json "$json" "${args[@]}" >&2
  python3 - "$json" "$label" >>"$results" <<'EOF'
import json, sys
label = sys.argv[2]
results = json.load(open(sys.argv[1]))["results"]
for r in results:
    print(f"{label}\t{r['command']}\t{r['median']:.4f}")
if label.startswith(("flatten", "undo")):
    for r in results:
        print(f"{label}, user time\t{r['command']}\t{r['user']:.4f}")
EOF
}

# Times two commands by turns, `runs` times each, each after `prepare`, and appends their
# medians as measure does: an option against itself switched off is a difference of a few per
# cent, which a machine that grows busier over one command's runs would hide.
interleaved() {
  local label=$1 prepare=$2 first=$3 second=$4 i pair times=()
  for ((i = 0; i < runs; i++)); do
    for pair in "$first" "$second"; do
      eval "$prepare"
      /usr/bin/time -f "%e" -o "$out/time.txt" bash -c "${pair#*=}"
      times+=("${pair%%=*}=$(cat "$out/time.txt")")
    done
  done
  python3 - "$label" "${times[@]}" >>"$results" <<'EOF'
import statistics, sys
runs = {}
for item in sys.argv[2:]:
    name, value = item.rsplit("=", 1)
    runs.setdefault(name, []).append(float(value))
for name, values in runs.items():
    print(f"{sys.argv[1]}\t{name}\t{statistics.median(values):.4f}")
EOF
}

# Peak resident memory in MiB of one command.
peak() {
  /usr/bin/time -f "%M" -o "$out/peak.txt" bash -c "$1" >/dev/null
  echo $(($(cat "$out/peak.txt") / 1024))
}

# An undo killed half-way through, then run again, against the rest of the work two ways: a whole
# undo's time less the time the killed one ran (what was left of the job when it was killed, the
# end of an undo included), and the part of a whole undo's time that the files it still had to
# take back stand for (the files still in the flattened folder; this one counts the end of an
# undo, which is not spread over its files, as if it were). The resumed undo should cost no more
# than the rest of the work. The undo is killed after half a whole undo's time: nothing else
# touches its folders while it runs, so the time it ran is the work it did.
resumedUndo() {
  local files=$1 place=$2 fresh=$3 work=$4 whole=$5 i pid left half started killed ran resumed=() rest=() unran=()
  for ((i = 0; i < runs; i++)); do
    eval "$fresh"
    "$cli" flatten "$work/run" --json >/dev/null
    half=$(python3 -c "print($whole / 2)")
    started=$EPOCHREALTIME
    "$cli" undo --json >/dev/null &
    pid=$!
    sleep "$half"
    kill -KILL "$pid" 2>/dev/null || true
    killed=$EPOCHREALTIME
    ran=$(python3 -c "print($killed - $started)")
    wait "$pid" 2>/dev/null || true
    left=$(find "$work/run" -maxdepth 1 -type f | wc -l)
    /usr/bin/time -f "%e" -o "$out/time.txt" "$cli" undo --json >/dev/null
    resumed+=("$(cat "$out/time.txt")")
    rest+=("$(python3 -c "print($whole * $left / $files)")")
    unran+=("$(python3 -c "print($whole - $ran)")")
    echo "  killed after $ran s with $left of $files files left; resumed in $(cat "$out/time.txt") s" >&2
  done
  python3 - "$files" "$place" "${resumed[*]}" "${rest[*]}" "${unran[*]}" >>"$results" <<'EOF'
import statistics, sys
files, place, resumed, rest, unran = sys.argv[1:6]
median = lambda text: statistics.median(float(v) for v in text.split())
print(f"undo killed half-way {files} {place}\tquillmere\t{median(resumed):.4f}")
print(f"undo killed half-way {files} {place}\ta whole undo less the killed one's time\t{median(unran):.4f}")
print(f"undo killed half-way {files} {place}\tthe whole undo's share of the files left\t{median(rest):.4f}")
EOF
}

# The window's figures on one tree: start to the painted list (against the CLI's scan of the
# same tree) and a flatten started from the window (against the CLI's flatten, and against the
# same flatten through the same controller with no window, so the cost of drawing shows on its
# own), medians of `runs`.
window="$build/bench/window_bench"
windowFigures() {
  local tree=$1 files=$2 fresh=$3 work=$4 place=$5 i shown=() flat=() bare=() line windowPeak= flattenPeak=
  for ((i = 0; i < runs; i++)); do
    line=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$window" "$tree" "$files" 2>/dev/null | grep painted)
    echo "  $line" >&2
    shown+=("$(echo "$line" | sed -E 's/.*painted: ([0-9.]+) s.*/\1/')")
    windowPeak=$(echo "$line" | sed -E 's/.*peak memory ([0-9]+) MiB.*/\1/')
    eval "$fresh"
    line=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$window" "$work/run" "$files" --flatten 2>/dev/null |
      grep "flatten from")
    echo "  $line" >&2
    flat+=("$(echo "$line" | sed -E 's/.*window: ([0-9.]+) s.*/\1/')")
    flattenPeak=$(echo "$line" | sed -E 's/.*peak memory ([0-9]+) MiB.*/\1/')
    eval "$fresh"
    line=$("$window" "$work/run" "$files" --headless 2>/dev/null | grep "flatten without")
    echo "  $line" >&2
    bare+=("$(echo "$line" | sed -E 's/.*window: ([0-9.]+) s.*/\1/')")
  done
  python3 - "$files" "$place" "$results" "${shown[*]}" "${flat[*]}" "${bare[*]}" >>"$results" <<'EOF'
import statistics, sys
files, place, results, shown, flat, bare = sys.argv[1:7]
cli = {}
for line in open(results):
    case, name, value = line.rstrip("\n").split("\t")
    if name == "quillmere":
        cli[case] = value
median = lambda text: statistics.median(float(v) for v in text.split())
print(f"window: list painted {files} {place}\tquillmere\t{median(shown):.4f}")
print(f"window: list painted {files} {place}\tCLI scan\t{cli[f'scan {files} {place}']}")
print(f"window: flatten {files} {place}\tquillmere\t{median(flat):.4f}")
print(f"window: flatten {files} {place}\tCLI flatten\t{cli[f'flatten {files} {place}']}")
# The same controller with no window: what is left between the two is the cost of drawing.
print(f"window: flatten {files} {place}\tno window\t{median(bare):.4f}")
EOF
  printf 'peak MiB\twindow with %s files listed\t%s\n' "$files" "$windowPeak" >>"$results"
  printf 'peak MiB\twindow after flattening %s files\t%s\n' "$files" "$flattenPeak" >>"$results"
}

for place in $places; do
  work="$(folderOf "$place")"
  mkdir -p "$work"
  export LOCALAPPDATA="$work/appdata" # the benchmark's undo logs stay out of the home folder
  export XDG_DATA_HOME="$work/appdata/data" # and its trash too, on the file system of its trees
  for files in $sizes; do
    tree="$work/tree-$files"
    if [ ! -d "$tree" ]; then
      echo "== making a tree of $files files in $tree (once; the big one takes a few minutes)" >&2
      python3 "$here/make_tree.py" "$tree.part" --files "$files" --progress && mv "$tree.part" "$tree"
    fi
    fresh="rm -rf '$work/run' '$work/out' '$work/appdata' && cp -a '$tree' '$work/run' && sync"
    clis=("quillmere=$cli flatten '$work/run' --json > /dev/null")
    [ -n "$before" ] && clis+=("quillmere-before=$before flatten '$work/run' --json > /dev/null")

    echo "== $place, $files files: flatten in place (move, auto-rename, undo record)" >&2
    walks=()
    [ -n "$fastwalk" ] && walks+=("fastwalk=$fastwalk flatten '$work/run' > /dev/null")
    measure "flatten $files $place" "$fresh" "${clis[@]}" "${walks[@]}" \
      "C loop=$baseline '$work/run' && find '$work/run' -mindepth 1 -depth -type d -empty -delete"

    # fastwalk numbers a clash by probing "name (1)", "name (2)", ... from the start each time, so
    # on the tree above, whose names clash often, it is slow; a tree without a clash holds the
    # flatten against its best case.
    unique_tree="$work/unique-$files"
    [ -d "$unique_tree" ] || python3 "$here/make_tree.py" "$unique_tree" --files "$files" --unique
    if [ -n "$fastwalk" ]; then
      echo "== $place, $files files without a clash: flatten in place" >&2
      clashFree=("quillmere=$cli flatten '$work/run' --json > /dev/null" "fastwalk=$fastwalk flatten '$work/run' > /dev/null")
      [ -n "$before" ] && clashFree+=("quillmere-before=$before flatten '$work/run' --json > /dev/null")
      measure "flatten no clash $files $place" \
        "rm -rf '$work/run' '$work/appdata' && cp -a '$unique_tree' '$work/run' && sync" "${clashFree[@]}"
    fi

    # Undo against the flatten it undoes: the same tree, flattened afresh before each undo.
    echo "== $place, $files files: undo of that flatten" >&2
    undos=("quillmere=$cli undo --json > /dev/null")
    [ -n "$before" ] && undos+=("quillmere-before=$before undo --json > /dev/null")
    measure "undo $files $place" "$fresh && $cli flatten '$work/run' --json > /dev/null" "${undos[@]}"
    printf 'undo %s %s\tthe flatten it undoes\t%s\n' "$files" "$place" \
      "$(awk -F'\t' -v c="flatten $files $place" '$1 == c && $2 == "quillmere" { print $3 }' "$results")" >>"$results"

    echo "== $place, $files files: undo killed half-way, then run again" >&2
    resumedUndo "$files" "$place" "$fresh" "$work" \
      "$(awk -F'\t' -v c="undo $files $place" '$1 == c && $2 == "quillmere" { print $3 }' "$results")"

    echo "== $place, $files files: copy into another folder" >&2
    copies=("quillmere=$cli flatten '$work/run' --copy --dest '$work/out' --json > /dev/null")
    [ -n "$before" ] && copies+=("quillmere-before=$before flatten '$work/run' --copy --dest '$work/out' --json > /dev/null")
    copyWalks=()
    [ -n "$fastwalk" ] && copyWalks+=("fastwalk copy=$fastwalk flatten --copy --to '$work/out' '$work/run' > /dev/null")
    measure "copy $files $place" "$fresh && mkdir -p '$work/out'" "${copies[@]}" "${copyWalks[@]}" \
      "cp -r=cp -r '$work/run' '$work/out'" "cp -a=cp -a '$work/run' '$work/out'"

    echo "== $place, $files files: scan" >&2
    scans=("quillmere=$cli scan '$tree' > /dev/null")
    [ -n "$before" ] && scans+=("quillmere-before=$before scan '$tree' > /dev/null")
    measure "scan $files $place" "" "${scans[@]}" \
      "find=find '$tree' -type f -printf '%s %p\n' | LC_ALL=C sort > /dev/null"

    if [ "$place" = "$(echo $places | cut -d' ' -f1)" ]; then
      eval "$fresh"
      printf 'peak MiB\tflatten %s\t%s\n' "$files" "$(peak "'$cli' flatten '$work/run' --json")" >>"$results"
      printf 'peak MiB\tscan --json %s\t%s\n' "$files" "$(peak "'$cli' scan '$tree' --json")" >>"$results"
      printf 'peak MiB\tundo %s\t%s\n' "$files" "$(peak "'$cli' undo --json")" >>"$results"
      if [ -x "$window" ] && command -v xvfb-run >/dev/null; then
        echo "== $place, $files files: the window under Xvfb" >&2
        windowFigures "$tree" "$files" "$fresh" "$work" "$place"
      fi
    fi
  done

  same_tree="$work/same-$same"
  [ -d "$same_tree" ] || python3 "$here/make_tree.py" "$same_tree" --same-name "$same"
  echo "== $place: $same files all named cover.jpg" >&2
  measure "same name $same $place" "rm -rf '$work/run' '$work/appdata' && cp -a '$same_tree' '$work/run' && sync" \
    "quillmere=$cli flatten '$work/run' --json > /dev/null" \
    "C loop=$baseline '$work/run' && find '$work/run' -mindepth 1 -depth -type d -empty -delete"

  # Skipping identical files costs nothing where no name clashes, and reads each pair once where
  # every second file is the first one's twin.
  unique_tree="$work/unique-$unique"
  [ -d "$unique_tree" ] || python3 "$here/make_tree.py" "$unique_tree" --files "$unique" --unique
  echo "== $place: $unique files without a clash, --skip-identical on and off" >&2
  interleaved "no clash $unique $place, --skip-identical" \
    "rm -rf '$work/run' '$work/appdata' && cp -a '$unique_tree' '$work/run' && sync" \
    "quillmere=$cli flatten '$work/run' --skip-identical --json > /dev/null" \
    "option off=$cli flatten '$work/run' --json > /dev/null"
  pairs_tree="$work/pairs-$pairs"
  [ -d "$pairs_tree" ] || python3 "$here/make_tree.py" "$pairs_tree" --pairs "$pairs"
  echo "== $place: $pairs identical pairs, --skip-identical against renaming every second file" >&2
  fresh_pairs="rm -rf '$work/run' '$work/appdata' && cp -a '$pairs_tree' '$work/run' && sync"
  interleaved "identical pairs $pairs $place" "$fresh_pairs" \
    "quillmere=$cli flatten '$work/run' --skip-identical --json > /dev/null" \
    "option off (renames)=$cli flatten '$work/run' --json > /dev/null"
  eval "$fresh_pairs"
  read_bytes=$(python3 "$here/bytes_read.py" "$cli" flatten "$work/run" --skip-identical --json)
  printf 'figure\tbytes read / bytes of the %s pairs, %s\t%s\n' "$pairs" "$place" \
    "$(python3 -c "print(f'{$read_bytes / ($pairs * 2 * 16384):.3f}')")" >>"$results"
  rm -rf "$work/run" "$work/out" "$work/appdata"
done

python3 "$here/summarize.py" "$results" | tee "$out/summary.md"
