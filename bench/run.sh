#!/bin/bash
# Measures viewpict and grafdump, as whole processes on a machine directory,
# against the netpbm tools a user would pick for the same jobs, and prints
# one table: the median of several runs of each, the ratio ours / peer, the
# throughput of the heaviest print and the peak memory of every case.
#
#   bench/run.sh          builds a release build in build-bench/ first
#   BENCH_RUNS=N          runs per timed case (default 30; the heavy print 3)
#
# Installs netpbm, hyperfine and GNU time through apt when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-bench
work=$build/bench
runs=${BENCH_RUNS:-30}
heavy_runs=3

need=()
command -v pcxtoppm >/dev/null || need+=(netpbm)
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v cmake >/dev/null || need+=(cmake)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi

# The release build: optimised across the program/platform seam (LTO) and,
# where the static libraries are at hand, linked statically, since a run is
# a short process whose start-up counts.
link=()
png=$(c++ -print-file-name=libpng16.a)
zlib=$(c++ -print-file-name=libz.a)
if [ "$png" != libpng16.a ] && [ "$zlib" != libz.a ] &&
   [ "$(c++ -print-file-name=libc.a)" != libc.a ]; then
  link=(-DCMAKE_EXE_LINKER_FLAGS=-static -DPNG_LIBRARY="$png" -DZLIB_LIBRARY="$zlib")
else
  link=("-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc")
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON "${link[@]}" >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target viewpict grafdump pcsim \
     >"$build/build.log" 2>&1; then
  tail -n 30 "$build/build.log" >&2
  echo "bench: the release build failed (log: $build/build.log)" >&2
  exit 1
fi
bin=$build/bin

rm -rf "$work"
mkdir -p "$work"
cd "$work"    # drive C: of every run

# --- Inputs ---------------------------------------------------------------
# 1: the project's own full-screen 320 x 200 mode-4 picture.
cp "$root/samples/SUNSET.PCX" SUNSET.PCX
# 2, 3: a 640 x 480 screen of all 16 colours in rings, drawn in mode 18,
# and the same screen read back as a bitmap for the peer: a black dot
# wherever the colour is not 0, as grafdump's default colour selection has it.
awk 'BEGIN {
  print "P2"; print 640, 480; print 255
  for (y = 0; y < 480; y++) {
    line = ""
    for (x = 0; x < 640; x++)
      line = line int(sqrt((x - 320) ^ 2 + (y - 240) ^ 2) / 6) % 16 " "
    print line
  }
}' | pamtopnm > rings.pgm
export PCSIM_MACHINE=$work/machine18
"$bin/pcsim" mode 18 >/dev/null
"$bin/pcsim" draw rings.pgm
"$bin/pcsim" pixels screen.pgm
pamtopnm -plain screen.pgm |
  awk 'NR == 1 { print "P1"; next } NR == 2 { print; next } NR == 3 { next }
       { for (i = 1; i <= NF; i++) printf "%d ", $i != 0; print "" }' |
  pamtopnm > screen.pbm
"$bin/pcsim" lpt 1 "$work/ours.prn"

export PCSIM_MACHINE=$work/machine4
"$bin/pcsim" mode 4 >/dev/null

# --- Measuring --------------------------------------------------------------
# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds);
# the command may hold commas, so the median is counted from the end.
median_of() { awk -F, 'NR == 2 { print $(NF - 4) }' "$1"; }

# hyperfine with its progress and warnings kept in a log.
measure() { hyperfine --style none "$@" >>hyperfine.log 2>&1; }

# Peak resident memory in KB of one run of a command.
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null </dev/null | tail -n 1; }

echo "measuring (medians of $runs runs; the heavy print $heavy_runs) ..."

# 1. viewpict: load the machine, decode, save it. Every run starts from a
# cleared screen, so that the save always has a changed screen to write.
export PCSIM_MACHINE=$work/machine4
measure -N -w 5 -r "$runs" --prepare "$bin/pcsim mode 4" \
  --export-csv v_ours.csv "$bin/viewpict SUNSET"
measure -N -w 5 -r "$runs" --output="$work/peer1.ppm" \
  --export-csv v_peer.csv "pcxtoppm SUNSET.PCX"
"$bin/pcsim" mode 4
v_ours_kb=$(peak_kb "$bin/viewpict" SUNSET)
v_peer_kb=$(peak_kb pcxtoppm SUNSET.PCX)

# 2. grafdump of the full mode-18 screen at 4 x 4 into a file.
export PCSIM_MACHINE=$work/machine18
measure -N -w 3 -r "$runs" --prepare "rm -f $work/ours.prn" \
  --export-csv g_ours.csv "$bin/grafdump WINDOW=0,0,0,0 ASPECT=1,1,4,4"
ours_bytes=$(stat -c %s ours.prn)
measure -w 3 -r "$runs" \
  --export-csv g_peer.csv "pnmenlarge 4 screen.pbm | pbmtolj > peer.lj"
peer_bytes=$(stat -c %s peer.lj)
g_ours_kb=$(peak_kb "$bin/grafdump" WINDOW=0,0,0,0 ASPECT=1,1,4,4)
pnmenlarge 4 screen.pbm > enlarged.pbm
g_peer_kb=$(( $(peak_kb pnmenlarge 4 screen.pbm) + $(peak_kb pbmtolj enlarged.pbm) ))
rm -f ours.prn

# 3. The heaviest print: every screen row 1024 times, every column 1024
# times until the row closes in its third column (3072 dots, 385 bytes).
# A run takes seconds, so each is timed, and its peak memory taken, by GNU
# time; the median of the runs counts.
heavy=()
for _ in $(seq "$heavy_runs"); do
  rm -f ours.prn
  heavy+=("$(/usr/bin/time -f "%e %M" "$bin/grafdump" WINDOW=0,0,0,0 \
             ASPECT=1,1,1024,1024 2>&1 >/dev/null </dev/null | tail -n 1)")
done
heavy_bytes=$(stat -c %s ours.prn)
rm -f ours.prn
h_ours=$(printf '%s\n' "${heavy[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
h_ours_kb=$(printf '%s\n' "${heavy[@]}" | sort -k2 -n | tail -n 1 | cut -d' ' -f2)
heavy_rows=$((480 * 1024))
heavy_dots=$((heavy_rows * 3072))
expected_bytes=$((heavy_rows * (3 + 3 + 1 + 385)))

# --- The table --------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "machine: $(nproc) CPUs, ${cpu:-unknown CPU}; medians of $runs runs (case 3: $heavy_runs)"
awk -v v_ours="$(median_of v_ours.csv)" -v v_peer="$(median_of v_peer.csv)" \
    -v g_ours="$(median_of g_ours.csv)" -v g_peer="$(median_of g_peer.csv)" \
    -v h_ours="$h_ours" \
    -v ours_bytes="$ours_bytes" -v peer_bytes="$peer_bytes" \
    -v heavy_bytes="$heavy_bytes" -v heavy_dots="$heavy_dots" \
    -v expected_bytes="$expected_bytes" \
    -v v_ours_kb="$v_ours_kb" -v v_peer_kb="$v_peer_kb" \
    -v g_ours_kb="$g_ours_kb" -v g_peer_kb="$g_peer_kb" -v h_ours_kb="$h_ours_kb" '
function verdict(ok) { return ok ? "met" : "NOT met" }
function row(name, ours, peer, ratio, goal) {
  printf "%-38s %12s %12s %9s  %s\n", name, ours, peer, ratio, goal
}
BEGIN {
  v_ratio = v_ours / v_peer
  g_ratio = g_ours / g_peer
  peer_rate = peer_bytes / g_peer
  heavy_rate = heavy_bytes / h_ours
  heavy_ratio = heavy_rate / peer_rate
  flat = h_ours_kb <= g_ours_kb * 1.1
  row("case", "ours", "peer", "ours/peer", "goal")
  row("1 viewpict 320x200 mode 4", sprintf("%.2f ms", v_ours * 1e3),
      sprintf("%.2f ms", v_peer * 1e3), sprintf("%.2f", v_ratio),
      "<= 1.0 " verdict(v_ratio <= 1.0))
  row("  peer: pcxtoppm", "", "", "", "")
  row("2 grafdump 640x480 mode 18 at 4x4", sprintf("%.1f ms", g_ours * 1e3),
      sprintf("%.1f ms", g_peer * 1e3), sprintf("%.2f", g_ratio),
      "<= 0.5 " verdict(g_ratio <= 0.5))
  row("  peer: pnmenlarge 4 | pbmtolj", "", "", "", "")
  row("3 grafdump same screen 1024x1024", sprintf("%.2f s", h_ours), "-", "", "")
  row("  dots per second", sprintf("%.1f M", heavy_dots / h_ours / 1e6), "-", "", "")
  row("  bytes/s (peer: pbmtolj in case 2)", sprintf("%.1f MB/s", heavy_rate / 1e6),
      sprintf("%.1f MB/s", peer_rate / 1e6), sprintf("%.2f", heavy_ratio),
      ">= 2.0 " verdict(heavy_ratio >= 2.0))
  row("4 peak memory (max RSS), case 1", sprintf("%d KB", v_ours_kb),
      sprintf("%d KB", v_peer_kb), "", "")
  row("  case 2 (peer: both processes)", sprintf("%d KB", g_ours_kb),
      sprintf("%d KB", g_peer_kb), "", "")
  row("  case 3", sprintf("%d KB", h_ours_kb), "-", "",
      (flat ? "flat" : "NOT flat") " (case 2: " g_ours_kb " KB)")
  printf "\ncase 2 wrote %d bytes (peer %d); case 3 wrote %d bytes for %d dots\n",
         ours_bytes, peer_bytes, heavy_bytes, heavy_dots
  if (heavy_bytes != expected_bytes)
    printf "warning: case 3 should have written %d bytes\n", expected_bytes
}'
