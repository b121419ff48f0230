// The memory routines that the compiler may call on its own for copies and
// fills even in freestanding code. All data lies in one segment, which DS
// and ES both address.
#include <stddef.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  if (destination <= source) return memcpy(destination, source, count);
  char* d = static_cast<char*>(destination) + count - 1;
  const char* s = static_cast<const char*>(source) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld"
               : "+D"(d), "+S"(s), "+c"(count)
               :
               : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
