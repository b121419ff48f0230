#!/bin/bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs them
# all at once, each for SECONDS seconds (default 60), from the seed corpus
# in fuzz/corpus. Inputs the fuzzer finds go to BUILD/fuzz-runs/TARGET/
# corpus and are used again next time; findings (crashes, timeouts,
# leaks) go to BUILD/fuzz-runs/TARGET/findings. Exits 1 on any finding.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   targets: viewpict grafdump
#                                           machine_storage pcl_raster
#                                           pcsim_readers palette_files
# Environment: FUZZ_BUILD_DIR (default build-fuzz); FUZZ_JOBS, processes
# per target (default 1); FUZZ_KEEP_GOING=1 goes on after a finding
# to collect them all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(viewpict grafdump machine_storage pcl_raster pcsim_readers palette_files)
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-1}

# Longest input per target: the viewer's reaches past its 55,815-byte
# buffer, a state's a few 4-KB pages of video memory; the others need little.
declare -A max_len=([viewpict]=60000 [grafdump]=4096 [machine_storage]=16384
                    [pcl_raster]=16384 [pcsim_readers]=8192 [palette_files]=4096)

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 1; }
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers >/dev/null

# The viewer's image files are rewritten for every input: keep them in memory.
[ -w /dev/shm ] && export TMPDIR=/dev/shm

runs="$build/fuzz-runs"
declare -A pids
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] || { echo "fuzz.sh: no target $t" >&2; exit 2; }
  mkdir -p "$runs/$t/corpus" "$runs/$t/findings"
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072
           -max_len="${max_len[$t]}" -print_final_stats=1
           -artifact_prefix="$runs/$t/findings/")
  if [ "$jobs" -gt 1 ] || [ "${FUZZ_KEEP_GOING:-0}" = 1 ]; then
    options+=(-fork="$jobs")
  fi
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && options+=(-ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  "$build/bin/${t}_fuzzer" "${options[@]}" "$runs/$t/corpus" "fuzz/corpus/$t" \
    >"$runs/$t/log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  status=0
  wait "${pids[$t]}" || status=$?
  # Executions: the count on the last status line (a fork run's or the
  # final DONE line of a single process).
  execs=$(sed -n 's/^#\([0-9][0-9]*\)[:[:space:]].*/\1/p' "$runs/$t/log" | tail -1)
  findings=$(find "$runs/$t/findings" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    echo "$t: FOUND $findings (status $status) after ${execs:-?} executions; see $runs/$t/log"
    failed=1
  else
    echo "$t: ${execs:-?} executions in ${seconds} s, no finding"
  fi
done
exit $failed
