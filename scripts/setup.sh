#!/bin/bash
# Installs what the build, the tests and the demo need beyond the machine's
# own tools, when it is missing, then configures and builds into build/.
# One line a step; what the steps print goes to build/setup.log, shown
# whole only when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build
log=build/setup.log
: >"$log"
echo "setup: the log is $log"

# Runs a step with its output in the log; a failure shows the log and ends.
step() {
  local what=$1
  shift
  echo "setup: $what"
  echo "== $what: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "setup: $what failed; $log says:" >&2
    cat "$log" >&2
    exit 1
  fi
}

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
# The spooler that the print job test starts a private server of, without
# the recommended network browsing (avahi, cups-browsed).
spooler=()
for pair in /usr/sbin/cupsd:cups /usr/bin/lp:cups-client /usr/bin/lpr:cups-bsd; do
  [ -x "${pair%%:*}" ] || spooler+=("${pair#*:}")
done
install_packages() {
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
if [ ${#need[@]} -gt 0 ]; then
  step "installing ${need[*]}" install_packages "${need[@]}"
fi
if [ ${#spooler[@]} -gt 0 ]; then
  step "installing ${spooler[*]}" install_packages --no-install-recommends "${spooler[@]}"
fi

step "configuring build/ (Release)" cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
step "building build/bin" cmake --build build -j"$(nproc)"
