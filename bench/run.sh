#!/bin/bash
# Measures viewpict and grafdump, as whole processes on a machine directory,
# against the netpbm tools a user would pick for the same jobs, and prints
# one table: the median of several runs of each, the ratio ours / peer, the
# throughput of the heaviest print and the peak memory of every case, side
# by side for two builds of the same sources:
#
#   setup    the build that scripts/setup.sh makes in build/ (it is run
#            first, so build/ is what a user gets)
#   release  a release build in build-bench/ made with explicit flags
#            (-O3, LTO, static)
#
#   BENCH_RUNS=N          runs per timed case (default 30; the heavy print 3)
#
# Installs netpbm, hyperfine and GNU time through apt when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-bench/bench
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

# The setup build.
mkdir -p "$root/build-bench"
if ! scripts/setup.sh >"$root/build-bench/setup.log" 2>&1; then
  tail -n 30 "$root/build-bench/setup.log" >&2
  echo "bench: scripts/setup.sh failed (log: build-bench/setup.log)" >&2
  exit 1
fi

# The release build: optimised across the program/platform seam (LTO) and,
# where the static libraries are at hand, linked statically, since a run is
# a short process whose start-up counts.
release=$root/build-bench
link=()
png=$(c++ -print-file-name=libpng16.a)
zlib=$(c++ -print-file-name=libz.a)
if [ "$png" != libpng16.a ] && [ "$zlib" != libz.a ] &&
   [ "$(c++ -print-file-name=libc.a)" != libc.a ]; then
  link=(-DCMAKE_EXE_LINKER_FLAGS=-static -DPNG_LIBRARY="$png" -DZLIB_LIBRARY="$zlib")
else
  link=("-DCMAKE_EXE_LINKER_FLAGS=-static-libstdc++ -static-libgcc")
fi
cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DDOS_BUILD=OFF -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON "${link[@]}" >/dev/null
if ! cmake --build "$release" -j"$(nproc)" --target viewpict grafdump pcsim \
     >"$release/build.log" 2>&1; then
  tail -n 30 "$release/build.log" >&2
  echo "bench: the release build failed (log: $release/build.log)" >&2
  exit 1
fi

builds=(setup release)
declare -A bin=([setup]=$root/build/bin [release]=$release/bin)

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
pcsim=${bin[setup]}/pcsim
for b in "${builds[@]}"; do
  export PCSIM_MACHINE=$work/machine18-$b
  "$pcsim" mode 18 >/dev/null
  "$pcsim" draw rings.pgm
  "$pcsim" lpt 1 "$work/ours-$b.prn"
  export PCSIM_MACHINE=$work/machine4-$b
  "$pcsim" mode 4 >/dev/null
done
export PCSIM_MACHINE=$work/machine18-setup
"$pcsim" pixels screen.pgm
pamtopnm -plain screen.pgm |
  awk 'NR == 1 { print "P1"; next } NR == 2 { print; next } NR == 3 { next }
       { for (i = 1; i <= NF; i++) printf "%d ", $i != 0; print "" }' |
  pamtopnm > screen.pbm

# --- Measuring --------------------------------------------------------------
# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds);
# the command may hold commas, so the median is counted from the end.
median_of() { awk -F, 'NR == 2 { print $(NF - 4) }' "$1"; }

# hyperfine with its progress and warnings kept in a log.
measure() { hyperfine --style none "$@" >>hyperfine.log 2>&1; }

# Peak resident memory in KB of one run of a command.
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null </dev/null | tail -n 1; }

# The median of the first fields of the lines given, and the largest of
# the second: the time and the peak memory of GNU time's runs.
median_time() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
largest_kb() { sort -k2 -n | tail -n 1 | cut -d' ' -f2; }

echo "measuring (medians of $runs runs; the heavy print $heavy_runs) ..."
declare -A v_ours v_ours_kb g_ours g_ours_kb ours_bytes h_ours h_ours_kb heavy_bytes

# 1. viewpict: load the machine, decode, save it. Every run starts from a
# cleared screen, so that the save always has a changed screen to write.
for b in "${builds[@]}"; do
  export PCSIM_MACHINE=$work/machine4-$b
  measure -N -w 5 -r "$runs" --prepare "${bin[$b]}/pcsim mode 4" \
    --export-csv "v_$b.csv" "${bin[$b]}/viewpict SUNSET"
  v_ours[$b]=$(median_of "v_$b.csv")
  "${bin[$b]}/pcsim" mode 4
  v_ours_kb[$b]=$(peak_kb "${bin[$b]}/viewpict" SUNSET)
done
measure -N -w 5 -r "$runs" --output="$work/peer1.ppm" \
  --export-csv v_peer.csv "pcxtoppm SUNSET.PCX"
v_peer_kb=$(peak_kb pcxtoppm SUNSET.PCX)

# 2. grafdump of the full mode-18 screen at 4 x 4 into a file.
for b in "${builds[@]}"; do
  export PCSIM_MACHINE=$work/machine18-$b
  measure -N -w 3 -r "$runs" --prepare "rm -f $work/ours-$b.prn" \
    --export-csv "g_$b.csv" "${bin[$b]}/grafdump WINDOW=0,0,0,0 ASPECT=1,1,4,4"
  g_ours[$b]=$(median_of "g_$b.csv")
  ours_bytes[$b]=$(stat -c %s "ours-$b.prn")
  g_ours_kb[$b]=$(peak_kb "${bin[$b]}/grafdump" WINDOW=0,0,0,0 ASPECT=1,1,4,4)
  rm -f "ours-$b.prn"
done
measure -w 3 -r "$runs" \
  --export-csv g_peer.csv "pnmenlarge 4 screen.pbm | pbmtolj > peer.lj"
peer_bytes=$(stat -c %s peer.lj)
pnmenlarge 4 screen.pbm > enlarged.pbm
g_peer_kb=$(( $(peak_kb pnmenlarge 4 screen.pbm) + $(peak_kb pbmtolj enlarged.pbm) ))

# 3. The heaviest print: every screen row 1024 times, every column 1024
# times until the row closes in its third column (3072 dots, 385 bytes).
# A run takes seconds, so each is timed, and its peak memory taken, by GNU
# time; the median of the runs counts. The builds take turns.
declare -A heavy
for _ in $(seq "$heavy_runs"); do
  for b in "${builds[@]}"; do
    export PCSIM_MACHINE=$work/machine18-$b
    rm -f "ours-$b.prn"
    heavy[$b]+="$(/usr/bin/time -f "%e %M" "${bin[$b]}/grafdump" WINDOW=0,0,0,0 \
                  ASPECT=1,1,1024,1024 2>&1 >/dev/null </dev/null | tail -n 1)"$'\n'
  done
done
for b in "${builds[@]}"; do
  heavy_bytes[$b]=$(stat -c %s "ours-$b.prn")
  rm -f "ours-$b.prn"
  h_ours[$b]=$(printf '%s' "${heavy[$b]}" | median_time)
  h_ours_kb[$b]=$(printf '%s' "${heavy[$b]}" | largest_kb)
done
heavy_rows=$((480 * 1024))
heavy_dots=$((heavy_rows * 3072))
expected_bytes=$((heavy_rows * (3 + 3 + 1 + 385)))

# --- The table --------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "machine: $(nproc) CPUs, ${cpu:-unknown CPU}; load average $(cut -d' ' -f1-3 /proc/loadavg);" \
     "medians of $runs runs (case 3: $heavy_runs)"
awk -v v_s="${v_ours[setup]}" -v v_r="${v_ours[release]}" -v v_peer="$(median_of v_peer.csv)" \
    -v g_s="${g_ours[setup]}" -v g_r="${g_ours[release]}" -v g_peer="$(median_of g_peer.csv)" \
    -v h_s="${h_ours[setup]}" -v h_r="${h_ours[release]}" \
    -v bytes_s="${ours_bytes[setup]}" -v bytes_r="${ours_bytes[release]}" \
    -v peer_bytes="$peer_bytes" \
    -v heavy_s="${heavy_bytes[setup]}" -v heavy_r="${heavy_bytes[release]}" \
    -v heavy_dots="$heavy_dots" -v expected_bytes="$expected_bytes" \
    -v v_s_kb="${v_ours_kb[setup]}" -v v_r_kb="${v_ours_kb[release]}" -v v_peer_kb="$v_peer_kb" \
    -v g_s_kb="${g_ours_kb[setup]}" -v g_r_kb="${g_ours_kb[release]}" -v g_peer_kb="$g_peer_kb" \
    -v h_s_kb="${h_ours_kb[setup]}" -v h_r_kb="${h_ours_kb[release]}" '
function verdict(ok) { return ok ? "met" : "NOT met" }
function row(name, setup, release, peer, ratios, goal) {
  printf "%-36s %11s %11s %11s %11s  %s\n", name, setup, release, peer, ratios, goal
}
function pair(a, b) { return sprintf("%.2f/%.2f", a, b) }
BEGIN {
  v_rs = v_s / v_peer; v_rr = v_r / v_peer
  g_rs = g_s / g_peer; g_rr = g_r / g_peer
  peer_rate = peer_bytes / g_peer
  rate_s = heavy_s / h_s; rate_r = heavy_r / h_r
  h_rs = rate_s / peer_rate; h_rr = rate_r / peer_rate
  row("case", "setup", "release", "peer", "ours/peer", "goal")
  row("1 viewpict 320x200 mode 4", sprintf("%.2f ms", v_s * 1e3),
      sprintf("%.2f ms", v_r * 1e3), sprintf("%.2f ms", v_peer * 1e3),
      pair(v_rs, v_rr), "<= 0.5 " verdict(v_rs <= 0.5 && v_rr <= 0.5))
  row("  peer: pcxtoppm", "", "", "", "", "")
  row("2 grafdump 640x480 mode 18 at 4x4", sprintf("%.1f ms", g_s * 1e3),
      sprintf("%.1f ms", g_r * 1e3), sprintf("%.1f ms", g_peer * 1e3),
      pair(g_rs, g_rr), "<= 0.5 " verdict(g_rs <= 0.5 && g_rr <= 0.5))
  row("  peer: pnmenlarge 4 | pbmtolj", "", "", "", "", "")
  row("3 grafdump same screen 1024x1024", sprintf("%.2f s", h_s),
      sprintf("%.2f s", h_r), "", "", "")
  row("  dots per second", sprintf("%.0f M", heavy_dots / h_s / 1e6),
      sprintf("%.0f M", heavy_dots / h_r / 1e6), "", "", "")
  row("  ns per dot", sprintf("%.2f", h_s / heavy_dots * 1e9),
      sprintf("%.2f", h_r / heavy_dots * 1e9), "", "", "")
  row("  bytes/s (peer: pbmtolj in case 2)", sprintf("%.1f MB/s", rate_s / 1e6),
      sprintf("%.1f MB/s", rate_r / 1e6), sprintf("%.1f MB/s", peer_rate / 1e6),
      pair(h_rs, h_rr), ">= 2.5 " verdict(h_rs >= 2.5 && h_rr >= 2.5))
  row("4 peak memory (max RSS), case 1", v_s_kb " KB", v_r_kb " KB", v_peer_kb " KB",
      "", "<= peer " verdict(v_s_kb <= v_peer_kb && v_r_kb <= v_peer_kb))
  row("  case 2 (peer: both processes)", g_s_kb " KB", g_r_kb " KB", g_peer_kb " KB",
      "", "<= peer " verdict(g_s_kb <= g_peer_kb && g_r_kb <= g_peer_kb))
  row("  case 3 (peer: as in case 2)", h_s_kb " KB", h_r_kb " KB", g_peer_kb " KB",
      "", "<= peer " verdict(h_s_kb <= g_peer_kb && h_r_kb <= g_peer_kb))
  printf "\ncase 2 wrote %d bytes (peer %d); case 3 wrote %d bytes for %d dots\n",
         bytes_s, peer_bytes, heavy_s, heavy_dots
  if (bytes_r != bytes_s || heavy_r != heavy_s)
    printf "warning: the two builds wrote different byte counts\n"
  if (heavy_s != expected_bytes)
    printf "warning: case 3 should have written %d bytes\n", expected_bytes
}'
