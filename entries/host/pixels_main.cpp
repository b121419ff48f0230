// The pixel encoder's process: all of it is in pixel_encoder_main.
#include "tools/pixels/pixel_encoder.h"

int main(int argc, char** argv) { return pixel_encoder_main(argc, argv); }
