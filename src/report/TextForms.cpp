/*
 * Escapes control characters one byte at a time; an escape byte, 0x1B, becomes \x1B.
 */
#include "report/TextForms.h"

std::string PrintableText(std::string_view Text)
{
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Printable;
  Printable.reserve(Text.size());
  for (const char Character : Text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as below 0x20.
    const auto Byte = static_cast<unsigned char>(Character);
    if (Byte == '\t') Printable += "\\t";
    else if (Byte < 0x20 || Byte == 0x7F) Printable += {'\\', 'x', Hex[Byte >> 4], Hex[Byte & 0xF]};
    else Printable += Character;
  }
  return Printable;
}
