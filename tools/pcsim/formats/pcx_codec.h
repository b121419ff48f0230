// pcsim's PCX codec: a file decoded once into its rows, the copies that
// hold part of it (the part of a picture that a screen holds, one plane of
// a planar file), and an image coded back into a file for the viewer.
#ifndef TOOLS_PCSIM_FORMATS_PCX_CODEC_H_
#define TOOLS_PCSIM_FORMATS_PCX_CODEC_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "tools/pcsim/formats/pcx_file.h"

// A PCX file as rows of bytes.
struct PcxImage {
  // The file's header as it stands, and its fields; encode_pcx writes the
  // fields that a copy changes (packing, Xmax, Ymax, bytes per line) over
  // the header's bytes and keeps the rest.
  std::string header_bytes;
  PcxHeader header;
  // Each header.planes × bytes_per_line bytes, the planes one after
  // another, from row Ymin to Ymax (a Ymax below Ymin counts as one row).
  // When the data ends early the last row is short or missing and
  // `complete` is false.
  std::vector<std::string> rows;
  bool complete = true;
  // Where the data decoded ends in the file: the offset after its last
  // byte read.
  size_t data_end = 0;
  // The 256-colour palette that ends the file (pcx_end_palette), or none.
  std::string end_palette;
};

// The rows a file of `header` names: ymin to ymax, one when ymax is
// before ymin.
size_t pcx_rows_named(const PcxHeader& header);

// Whether the rows of `header`'s planes can be told apart, as decode_pcx
// needs: false, with the reason, for planes without bytes per line.
bool pcx_planes_apart(const PcxHeader& header, std::string* why);

// Decodes `bytes`, whose header is `header`. Runs may cross rows and
// planes, as PCX writers let them; the data ends before an end palette.
PcxImage decode_pcx(const std::string& bytes, const PcxHeader& header);

// The top-left part of `image` that a screen of `width` × `height` holds:
// rows to its last, each plane's row to its width; the palette kept.
PcxImage cropped_pcx(const PcxImage& image, int width, int height);

// Plane `plane` of a planar image, as an image of 1 bit in one plane.
PcxImage pcx_plane(const PcxImage& image, int plane);

// The file of `image`: its header, each row run-length coded on its own
// (a run never crosses a row), then its end palette.
std::string encode_pcx(const PcxImage& image);

#endif  // TOOLS_PCSIM_FORMATS_PCX_CODEC_H_
