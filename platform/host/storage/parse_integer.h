// The one integer parser of the host side: a whole text as an unsigned
// number, for the machine directory's settings, pcsim's arguments and the
// headers of the files pcsim reads.
#ifndef PLATFORM_HOST_STORAGE_PARSE_INTEGER_H_
#define PLATFORM_HOST_STORAGE_PARSE_INTEGER_H_

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

// Parses all of `text` as 1 to `max_digits` digits of `base` (leading
// zeros count as digits) into `*value`, which must come out from `low` to
// `high`. No sign, blank or base prefix is taken; anything else in `text`,
// more digits or a value out of range refuse it and leave `*value` alone.
// The digit limit is part of each caller's format: "0007" may be refused
// where "7" is taken.
template <typename T>
bool parse_integer(std::string_view text, size_t max_digits, T low, T high,
                   T* value, int base = 10) {
  static_assert(std::is_integral_v<T>);
  using Unsigned = std::make_unsigned_t<T>;
  if (text.empty() || text.size() > max_digits) return false;
  // Unsigned, so that from_chars takes no minus sign either.
  Unsigned parsed = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, parsed, base);
  if (error != std::errc() || stop != end ||
      parsed > Unsigned(std::numeric_limits<T>::max()))
    return false;
  T v = T(parsed);
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

#endif  // PLATFORM_HOST_STORAGE_PARSE_INTEGER_H_
