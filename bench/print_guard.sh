#!/bin/bash
# Fails when grafdump's print costs more user-space instructions a dot
# than stated below: counted by valgrind (callgrind), so a loaded or noisy
# machine cannot move the figure. Builds nothing; takes a build directory:
#
#   bench/print_guard.sh BUILD_DIR
#
# A 640 x 480 mode-18 screen of all 16 colours is printed whole at two
# aspects, the heavy kind (every column and row 64 times: 92 million dots)
# and 4 x 4 (4.9 million dots); each figure is that print's instructions
# less those of an 8-dot print (the run's fixed cost), over its dots.
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: bench/print_guard.sh BUILD_DIR" >&2
  exit 2
fi
bin=$(cd "$1/bin" && pwd)
rings=$(cd "$(dirname "$0")" && pwd)/rings.awk
command -v valgrind >/dev/null || { echo "print_guard: valgrind is missing" >&2; exit 2; }

# aspect  dots  largest instructions a dot
cases=(
  "1,1,64,64 $((480 * 64 * 47 * 64)) 1.0"
  "1,1,4,4 $((480 * 4 * 640 * 4)) 6.0"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCSIM_MACHINE=$work/machine
LC_ALL=C awk -f "$rings" >rings.pgm
"$bin/pcsim" mode 18 >/dev/null
"$bin/pcsim" draw rings.pgm
"$bin/pcsim" lpt 1 "$work/print.prn"

# User-space instructions of one grafdump run with the options given.
instructions() {
  rm -f print.prn
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/grafdump" "$@" 2>&1 |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

fixed=$(instructions WINDOW=0,0,7,0)
failed=0
for entry in "${cases[@]}"; do
  read -r aspect dots bound <<<"$entry"
  total=$(instructions WINDOW=0,0,0,0 ASPECT="$aspect")
  verdict=$(awk -v t="$total" -v f="$fixed" -v d="$dots" -v b="$bound" \
    'BEGIN { a = (t - f) / d; printf "%.2f instructions a dot (bound %s): %s", a, b, a <= b ? "ok" : "TOO MANY" }')
  echo "print_guard: $1 ASPECT=$aspect: $verdict"
  [[ $verdict == *ok ]] || failed=1
done
exit $failed
