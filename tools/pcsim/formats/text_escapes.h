// The C-style escapes that `pcsim type` and `pcsim lpt-send` take, so that
// a shell line can name any byte: \r, \e and \x1B alike.
#ifndef TOOLS_PCSIM_FORMATS_TEXT_ESCAPES_H_
#define TOOLS_PCSIM_FORMATS_TEXT_ESCAPES_H_

#include <string>

// Turns `text` into bytes: \a \b \e \f \n \r \t \v \\ \' \" \? are the
// usual characters, \xH or \xHH a byte in hexadecimal, \N to \NNN one in
// octal (at most 377). Any other escape, or a '\' at the end, is refused
// with a message.
bool decode_escapes(const std::string& text, std::string* bytes,
                    std::string* error);

// One byte as it would be written in such a text: itself when printable,
// otherwise its escape.
std::string escape_byte(unsigned char byte);

#endif  // TOOLS_PCSIM_FORMATS_TEXT_ESCAPES_H_
