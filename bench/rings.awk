# A 640 x 480 binary PGM of all 16 colours in rings, for mode 18: the
# screen the print benchmarks and the print guard draw. Run with LC_ALL=C,
# so that printf "%c" writes bytes.
BEGIN {
  printf "P5\n640 480\n255\n"
  for (y = 0; y < 480; y++)
    for (x = 0; x < 640; x++)
      printf "%c", int(sqrt((x - 320) ^ 2 + (y - 240) ^ 2) / 6) % 16
}
