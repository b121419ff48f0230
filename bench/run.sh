#!/bin/bash
# Measures viewpict, grafdump and pcsim view, as whole processes on machine
# directories, against the netpbm tools a user would pick for the same
# jobs, in two builds of the same sources side by side:
#
#   g++      the build that scripts/setup.sh makes in build/ (it is run
#            first, so build/ is what a user gets)
#   clang++  the same fast build made with clang++, in build-bench/clang
#
# The cases: viewpict of SUNSET.PCX (mode 4), SUNSET19.PCX (mode 19) and a
# 640 x 480 one-plane picture (mode 17) against pcxtoppm, with an empty
# static C program as the floor of any run; `pcsim view SUNSET19.PCX` to a
# PNG against `pcxtoppm | pnmtopng`; grafdump of a 640 x 480 mode-18
# screen at 1 x 1 against pbmtolj and at 4 x 4 against
# `pnmenlarge 4 | pbmtolj`; and the heaviest print (ASPECT=1,1,1024,1024,
# 193 MB) against pbmtolj on a bitmap of the same dots and against the
# row-reuse limit loop (bench/row_reuse_limit.cpp), whose bytes must be
# grafdump's. bench/measure.py runs the entrants of a case in turn and
# prints the table and the goals.
#
#   BENCH_ROUNDS=N        rounds a repetition of each small case (default 20)
#   BENCH_HEAVY_ROUNDS=N  rounds a repetition of the heavy print (default 3)
#   BENCH_REPETITIONS=N   repetitions (default 3)
#
# Installs netpbm, clang, python3 and cmake through apt when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-bench/bench
clang_build=$root/build-bench/clang

need=()
command -v pcxtoppm >/dev/null || need+=(netpbm)
command -v clang++ >/dev/null || need+=(clang)
command -v python3 >/dev/null || need+=(python3)
command -v cmake >/dev/null || need+=(cmake)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi

# The two builds.
mkdir -p "$root/build-bench"
if ! scripts/setup.sh >"$root/build-bench/setup.log" 2>&1; then
  tail -n 30 "$root/build-bench/setup.log" >&2
  echo "bench: scripts/setup.sh failed (log: build-bench/setup.log)" >&2
  exit 1
fi
cmake -S . -B "$clang_build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DDOS_BUILD=OFF >/dev/null
if ! cmake --build "$clang_build" -j"$(nproc)" --target viewpict grafdump pcsim \
     >"$clang_build/build.log" 2>&1; then
  tail -n 30 "$clang_build/build.log" >&2
  echo "bench: the clang++ build failed (log: $clang_build/build.log)" >&2
  exit 1
fi
declare -A bin=([gcc]=$root/build/bin [clang]=$clang_build/bin)

rm -rf "$work"
mkdir -p "$work"
cd "$work"    # drive C: of every run

# The floor and the limit loop, built as plainly as a user would.
printf 'int main(void) { return 0; }\n' >empty.c
cc -O2 -static -o empty empty.c 2>/dev/null || cc -O2 -o empty empty.c
c++ -O2 -std=c++20 -static -o row_reuse_limit "$root/bench/row_reuse_limit.cpp" 2>/dev/null ||
  c++ -O2 -std=c++20 -o row_reuse_limit "$root/bench/row_reuse_limit.cpp"

# --- Inputs ---------------------------------------------------------------
cp "$root/samples/SUNSET.PCX" "$root/samples/SUNSET19.PCX" .
# A 640 x 480 screen of all 16 colours in rings, drawn in mode 18, and the
# same screen read back as a bitmap for the peer: a black dot wherever the
# colour is not 0, as grafdump's default colour selection has it.
LC_ALL=C awk -f "$root/bench/rings.awk" >rings.pgm
pcsim=${bin[gcc]}/pcsim
for b in gcc clang; do
  export PCSIM_MACHINE=$work/machine18-$b
  "$pcsim" mode 18 >/dev/null
  "$pcsim" draw rings.pgm
  "$pcsim" lpt 1 "$work/machine18-$b.prn"
  for mode in 4 17 19; do
    PCSIM_MACHINE=$work/machine$mode-$b "$pcsim" mode $mode >/dev/null
  done
done
export PCSIM_MACHINE=$work/machine18-gcc
"$pcsim" pixels screen.pgm
pamtopnm -plain screen.pgm |
  awk 'NR == 1 { print "P1"; next } NR == 2 { print; next } NR == 3 { next }
       { for (i = 1; i <= NF; i++) printf "%d ", $i != 0; print "" }' |
  pamtopnm > screen.pbm
# The one-plane picture: the rings' dots.
ppmtopcx screen.pbm >RINGS.PCX 2>/dev/null
# The heavy print's dots: it closes every row in its third column, so each
# of the first three columns 1,024 times, every row 1,024 times.
pamcut -left 0 -width 3 screen.pbm | pnmenlarge 1024 >heavy.pbm

# --- Measuring --------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "machine: $(nproc) CPUs, ${cpu:-unknown CPU}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians of ${BENCH_REPETITIONS:-3} repetitions of ${BENCH_ROUNDS:-20} rounds" \
     "(the heavy print ${BENCH_HEAVY_ROUNDS:-3}), [lowest-highest repetition]"
echo
python3 "$root/bench/measure.py" "$work" "${bin[gcc]}" "${bin[clang]}" \
  "${BENCH_ROUNDS:-20}" "${BENCH_HEAVY_ROUNDS:-3}" "${BENCH_REPETITIONS:-3}"
for b in gcc clang; do
  if ! cmp -s "machine18-$b.prn" limit.prn; then
    echo "warning: the $b heavy print and the limit loop wrote different bytes" >&2
  fi
done
