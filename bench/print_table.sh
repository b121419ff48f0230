#!/bin/bash
# Records what the programs of one build make over a table of cases, so
# that two builds can be compared byte for byte after a change that should
# change no output (an optimisation, a new build flag):
#
#   bench/print_table.sh BIN_DIR OUT_DIR
#   diff -r OUT_DIR_BEFORE OUT_DIR_AFTER && echo identical
#
# In each of the eleven graphics modes a picture of the mode's size is drawn
# with `pcsim draw` (values over the mode's whole range), then grafdump runs
# with every option set of the table, and viewpict shows both sample
# pictures. Every case keeps its printer bytes, its console text with the
# exit code, and the state file it leaves.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: bench/print_table.sh BIN_DIR OUT_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/samples/SUNSET.PCX" "$root/samples/SUNSET19.PCX" "$work/"
cd "$work"    # drive C: of every run
export PCSIM_MACHINE=$work/machine

# mode width height largest-value
modes=(
  "4 320 200 3" "5 320 200 3" "6 640 200 1" "9 320 200 15" "10 640 200 3"
  "13 320 200 15" "14 640 200 15" "16 640 350 15" "17 640 480 1"
  "18 640 480 15" "19 320 200 255"
)
options=(
  ""
  "WINDOW=0,0,0,0"
  "WINDOW=0,0,0,0 ASPECT=1,1,4,4"
  "ASPECT=3,2,7,5 COLOR=2"
  "ASPECT=1,1,-3,2 COLOR=-1"
  "ASPECT=2,3,5,-4 WINDOW=13,7,200,150 COLOR=1"
  "WINDOW=5,3,100,50 ASPECT=1,1,-2,-2 COLOR=-3"
  "COLOR=15 WINDOW=0,0,0,0 ASPECT=1,1,1,3"
  "ASPECT=1,1,1024,1 WINDOW=0,0,10,2"
  "ASPECT=4,7,5,9 WINDOW=300,100,0,0 PORT=2"
  "w=1,1,1,1 a=1,1,2,3 c=0"
  "COLOR=123456"
  "WINDOW"
)

# A binary PGM of the mode's size whose values run over the whole range.
picture() {
  awk -v w="$1" -v h="$2" -v top="$3" 'BEGIN {
    printf "P5\n%d %d\n255\n", w, h
    for (y = 0; y < h; y++)
      for (x = 0; x < w; x++)
        printf "%c", (x * 7 + y * 13 + int(x * y / 5)) % (top + 1)
  }'
}

# Runs one case: its console text and exit code, printer bytes and state.
record() {
  local name=$1
  shift
  rm -f "$PCSIM_MACHINE"/lpt*.prn
  local code=0
  "$@" >"$out/$name.out" 2>&1 </dev/null || code=$?
  echo "exit $code" >>"$out/$name.out"
  for n in 1 2 3; do
    if [ -f "$PCSIM_MACHINE/lpt$n.prn" ]; then
      cp "$PCSIM_MACHINE/lpt$n.prn" "$out/$name.lpt$n"
    fi
  done
  cp "$PCSIM_MACHINE/state" "$out/$name.state"
}

for entry in "${modes[@]}"; do
  read -r mode width height top <<<"$entry"
  rm -rf "$PCSIM_MACHINE"
  "$bin/pcsim" mode "$mode" >/dev/null
  LC_ALL=C picture "$width" "$height" "$top" >picture.pgm
  "$bin/pcsim" draw picture.pgm
  for i in "${!options[@]}"; do
    # shellcheck disable=SC2086  # the options are words of the command line
    record "mode$mode-grafdump$i" "$bin/grafdump" ${options[$i]}
  done
  for picture in SUNSET SUNSET19; do
    "$bin/pcsim" mode "$mode" >/dev/null
    record "mode$mode-viewpict-$picture" "$bin/viewpict" "$picture"
  done
done
echo "$(ls "$out" | wc -l) files in $out"
