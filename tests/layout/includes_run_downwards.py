#!/usr/bin/env python3
"""Fails when a file includes a project header from a layer above its own.

The layers, from the top: entries; the programs and pcsim; the display
library; the platform seam; its backends. Each folder lists what it may
include besides itself; tests, fuzz targets and samples may include anything.
The seam and its backends are the platform layer: a backend implements the
seam's headers; one backend never includes the other. The seam itself
includes nothing of a backend but the host's freestanding hardware model,
whose inline video path a seam header takes on the host; that model
includes nothing of the host. pcsim's PCL interpreter stands alone. pcsim
includes two headers of the viewer's, of constants only.

The host backend's rooms are layers too, in the order of their libraries in
platform/host/CMakeLists.txt (host_room, from the bottom): each includes only
the rooms below it, and only the services, which implement the seam,
include the seam. A folder there that is not a room fails too.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])
SEAM = "platform/seam"  # the headers directly in platform/
HOST = "platform/host"
HOST_ROOMS = re.findall(r"^host_room\((\w+)",
                        (ROOT / HOST / "CMakeLists.txt").read_text(), re.M)
# The viewer's headers that the tools may include: its limits and the PCX
# layout, which hold constants only and include nothing but <stdint.h>.
VIEWER_CONSTANTS = ["programs/viewer/viewer_limits.h",
                    "programs/viewer/pcx_layout.h"]

MAY_INCLUDE = {
    "entries/host": ["programs/", "tools/", "display/", SEAM, "platform/host/"],
    "entries/dos": ["programs/", "display/", SEAM, "platform/dos/"],
    "programs/viewer": ["display/", SEAM],
    "programs/rasterprint": ["display/", SEAM],
    # pcsim refuses what the viewer would and reads the files it shows, so
    # it takes the viewer's constants headers (below).
    "tools/pcsim": ["tools/pcl/", SEAM, "platform/host/"] + VIEWER_CONSTANTS,
    "tools/monitor": [SEAM, "platform/host/"],
    # The pixel encoder stands alone but for the host's one number parser.
    "tools/pixels": ["platform/host/storage/parse_integer.h"],
    "tools/pcl": [],
    "display": [SEAM],
    # The one exception: on the host a seam header takes the hardware
    # model's inline video path, which is freestanding like the seam.
    SEAM: ["platform/host/hardware/"],
    "platform/dos": [SEAM],
}
for level, room in enumerate(HOST_ROOMS):
    below = [f"{HOST}/{lower}/" for lower in HOST_ROOMS[:level]]
    MAY_INCLUDE[f"{HOST}/{room}"] = below + ([SEAM] if room == "services" else [])


def layer_of(path):
    """The layer a project path (file or include) belongs to."""
    text = str(path)
    if re.fullmatch(r"platform/[^/]+", text):
        return SEAM
    for layer in sorted(MAY_INCLUDE, key=len, reverse=True):
        if layer != SEAM and text.startswith(layer + "/"):
            return layer
    return None


wrong = []
for folder in sorted((ROOT / HOST).iterdir()):
    if folder.is_dir() and folder.name not in HOST_ROOMS:
        wrong.append(f"{HOST}/{folder.name}: not a room of {HOST}/CMakeLists.txt")
if "hardware" not in HOST_ROOMS or "services" not in HOST_ROOMS:
    wrong.append(f"{HOST}/CMakeLists.txt: no host_room rows for hardware and services")

for file in sorted(ROOT.rglob("*")):
    if file.suffix not in (".h", ".cpp", ".S") or "build" in file.parts[0]:
        continue
    relative = file.relative_to(ROOT)
    own = layer_of(relative)
    if own is None:
        continue
    allowed = MAY_INCLUDE[own]
    for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
        found = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not found:
            continue
        target = found.group(1)
        target_layer = layer_of(target)
        if target_layer is None or target_layer == own:
            continue
        if target_layer == SEAM and SEAM in allowed:
            continue
        if any(target.startswith(prefix) for prefix in allowed if prefix != SEAM):
            continue
        wrong.append(f"{relative}:{number}: {own} includes {target} ({target_layer})")

for header in VIEWER_CONSTANTS:
    for number, line in enumerate((ROOT / header).read_text().splitlines(), 1):
        found = re.match(r"\s*#\s*include\s+(\S+)", line)
        if found and found.group(1) != "<stdint.h>":
            wrong.append(f"{header}:{number}: a constants header includes "
                         f"{found.group(1)}")

for line in wrong:
    print(line)
sys.exit(1 if wrong else 0)
