#!/bin/bash
# Installs what the build, the tests and the demo need beyond the machine's
# own tools, when it is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pair in cmake:cmake g++:g++ pcxtoppm:netpbm identify:imagemagick dosbox:dosbox pdftoppm:poppler-utils \
            zsh:zsh man:man-db pkg-config:pkg-config tmux:tmux Xvfb:xvfb xterm:xterm xwd:x11-apps clang-format:clang-format gs:ghostscript xdotool:xdotool; do
  command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}")
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/png.h ] || need+=(libpng-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -f /usr/include/libdeflate.h ] || need+=(libdeflate-dev)  # the state's CRC-32
[ -f /usr/include/chafa/chafa.h ] || need+=(libchafa-dev)
[ -f /usr/include/SDL2/SDL.h ] || need+=(libsdl2-dev)  # the monitor's window
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j"$(nproc)"
