// Decoding and writing the escapes of pcsim's text arguments.
#include "tools/pcsim/formats/text_escapes.h"

#include <cstdio>

namespace {

// Translates backslash escapes to bytes, and a byte back to text that decodes to the same byte.
// decode_escapes makes one pass with a single index, which the digit loops also advance and leave
// on the last character they took. The -1 given here for a character that is no hexadecimal digit
// is what ends a \x escape. On a refusal, the output keeps what was decoded before the bad escape.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool decode_escapes(const std::string& text, std::string* bytes,
                    std::string* error) {
  bytes->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes->push_back(text[i]);
      continue;
    }
    // Steps onto the character after the backslash, and stops before reading past the end.
    if (++i == text.size()) {
      *error = "a '\\' at the end of the text escapes nothing";
      return false;
    }
    char c = text[i];
    switch (c) {
      // `continue` goes on with the outer loop, so a finished escape skips the numeric part below;
      // only the default case falls through to it.
      case 'a': bytes->push_back('\a'); continue;
      case 'b': bytes->push_back('\b'); continue;
      case 'e': bytes->push_back('\x1B'); continue;
      case 'f': bytes->push_back('\f'); continue;
      case 'n': bytes->push_back('\n'); continue;
      case 'r': bytes->push_back('\r'); continue;
      case 't': bytes->push_back('\t'); continue;
      case 'v': bytes->push_back('\v'); continue;
      case '\\':
      case '\'':
      case '"':
      case '?': bytes->push_back(c); continue;
      default: break;
    }
    int value = 0;
    if (c == 'x') {
      int digits = 0;
      // Stops after two digits even if more follow: \x414 is 'A' and then a plain '4'.
      while (digits < 2 && i + 1 < text.size() && hex_digit(text[i + 1]) >= 0) {
        value = value * 16 + hex_digit(text[++i]);
        ++digits;
      }
      if (digits == 0) {
        *error = "\\x needs one or two hexadecimal digits";
        return false;
      }
    } else if (c >= '0' && c <= '7') {
      value = c - '0';
      // The first digit is already in `value`. For \101 it goes 1, then 8, then 65, which is 'A'.
      for (int digits = 1; digits < 3 && i + 1 < text.size() &&
                           text[i + 1] >= '0' && text[i + 1] <= '7';
           ++digits)
        value = value * 8 + (text[++i] - '0');
      // Three octal digits reach 511, more than a byte holds.
      if (value > 0xFF) {
        *error = "an octal escape above \\377 is no byte";
        return false;
      }
    } else {
      *error = std::string("unknown escape \\") + c;
      return false;
    }
    // \0 adds a zero byte, which std::string holds like any other.
    bytes->push_back(char(value));
  }
  return true;
}

std::string escape_byte(unsigned char byte) {
  switch (byte) {
    case '\r': return "\\r";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case 0x1B: return "\\e";
    case '\\': return "\\\\";
    default: break;
  }
  // 7Fh and everything above it are written in hexadecimal, as are the control bytes without a
  // letter above. Two digits are always written, so a digit that follows in the text is not drawn
  // into the escape.
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, char(byte));
  char text[8];
  snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}
