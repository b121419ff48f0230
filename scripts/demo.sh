#!/bin/bash
# The whole road on a fresh virtual PC: set a graphics mode, show the
# project's own sample picture with viewpict, take a screenshot, print the
# screen with grafdump between the raster start and end commands, and
# preview what the printer would put on paper.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

bin=$PWD/build/bin
out=$PWD/build/demo
rm -rf "$out"
mkdir -p "$out"
export PCSIM_MACHINE=$out/machine

echo "demo: viewpict and grafdump on a fresh machine, build/demo/machine"
cd samples    # drive C: is the directory a program starts in
"$bin/pcsim" mode 4
"$bin/viewpict" SUNSET </dev/null
"$bin/pcsim" screenshot "$out/screen.png"
"$bin/pcsim" lpt 1 "$out/print.prn"
"$bin/pcsim" lpt-send 1 '\e*r1A'
"$bin/grafdump" COLOR=1 ASPECT=1,1,2,2 </dev/null
"$bin/pcsim" lpt-send 1 '\e*rB\f'
"$bin/pcsim" preview --crop lpt1 "$out/print.png" >/dev/null

echo
echo "The screen as a person would see it:  build/demo/screen.png"
echo "The print as the printer would make it: build/demo/print.png"
