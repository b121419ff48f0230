#!/bin/bash
# What publishing the screen costs a run that never waits for a key: the
# instructions (user and kernel, medians of RUNS runs) of `viewpict SUNSET`
# in mode 13 for the binaries of two builds, and their ratio.
#
#   bench/publish_cost.sh BIN_DIR_BEFORE BIN_DIR_AFTER [RUNS]
#
# Needs perf with counters open to the user (perf_event_paranoid <= 2 for
# user counts, <= 1 for kernel ones).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: bench/publish_cost.sh BIN_DIR_BEFORE BIN_DIR_AFTER [RUNS]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${3:-21}
bin_before=$(cd "$1" && pwd)
bin_after=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/samples/SUNSET.PCX" "$work/"
cd "$work"

# The median instructions of one build's runs: "USER KERNEL".
measure() {
  local bin=$1 i
  export PCSIM_MACHINE=$work/machine-$(basename "$(dirname "$bin")")-$RANDOM
  "$bin/pcsim" mode 13
  "$bin/viewpict" SUNSET >/dev/null  # the state file as every run finds it
  for ((i = 0; i < runs; i++)); do
    perf stat -x, -e instructions:u,instructions:k "$bin/viewpict" SUNSET \
      2>&1 >/dev/null | cut -d, -f1 | paste -sd' '
  done >"$work/counts"
  echo "$(cut -d' ' -f1 "$work/counts" | sort -n | sed -n "$(((runs + 1) / 2))p")" \
       "$(cut -d' ' -f2 "$work/counts" | sort -n | sed -n "$(((runs + 1) / 2))p")"
}

before=$(measure "$bin_before")
after=$(measure "$bin_after")
read -r bu bk <<<"$before"
read -r au ak <<<"$after"
awk -v bu="$bu" -v bk="$bk" -v au="$au" -v ak="$ak" 'BEGIN {
  printf "user instructions:   before %d, after %d (%+.2f %%)\n", bu, au, (au / bu - 1) * 100
  printf "kernel instructions: before %d, after %d (%+.2f %%)\n", bk, ak, (ak / bk - 1) * 100
  printf "all instructions:    before %d, after %d (%+.2f %%)\n", bu + bk, au + ak, ((au + ak) / (bu + bk) - 1) * 100
}'
