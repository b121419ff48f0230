// A fuzzer's input read as a few fields in order: bytes, words, short
// length-prefixed texts and the rest. Past the end every field reads as 0
// or empty, so every input is a valid one and the fuzzer never wastes a
// run on an input the harness refuses.
#ifndef FUZZ_FUZZ_INPUT_H_
#define FUZZ_FUZZ_INPUT_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() {
    uint16_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }
  // A length byte (taken modulo max + 1), then that many bytes.
  std::string text(size_t max) {
    size_t length = byte() % (max + 1);
    if (length > size_ - at_) length = size_ - at_;
    std::string out(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return out;
  }
  std::string rest() {
    std::string out(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A property that must hold for every input; a failure is a finding, so
// it stops the fuzzer with the input saved.
#define FUZZ_CHECK(condition, what)                                      \
  do {                                                                   \
    if (!(condition)) {                                                  \
      fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
      abort();                                                           \
    }                                                                    \
  } while (0)

#endif  // FUZZ_FUZZ_INPUT_H_
