#include "report/TextForms.h"

std::string PrintableText(std::string_view Text)
{
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Printable;
  Printable.reserve(Text.size());
  for (const char Character : Text) {
    const auto Byte = static_cast<unsigned char>(Character);
    if (Byte == '\t') Printable += "\\t";
    else if (Byte < 0x20 || Byte == 0x7F) Printable += {'\\', 'x', Hex[Byte >> 4], Hex[Byte & 0xF]};
    else Printable += Character;
  }
  return Printable;
}

std::string JsonEscapedControls(std::string_view Text)
{
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Escaped;
  Escaped.reserve(Text.size());
  for (const char Character : Text) {
    const auto Byte = static_cast<unsigned char>(Character);
    switch (Byte) {
      case '\b': Escaped += "\\b"; break;
      case '\f': Escaped += "\\f"; break;
      case '\n': Escaped += "\\n"; break;
      case '\r': Escaped += "\\r"; break;
      case '\t': Escaped += "\\t"; break;
      default:
        if (Byte < 0x20 || Byte == 0x7F) Escaped += {'\\', 'u', '0', '0', Hex[Byte >> 4], Hex[Byte & 0xF]};
        else Escaped += Character;
    }
  }
  return Escaped;
}

namespace {

std::string CsvField(const std::string& Text)
{
  if (Text.find_first_of(",\"\r\n") == std::string::npos) return Text;
  std::string Quoted = "\"";
  for (char C : Text) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + '"';
}

}  // namespace

std::string CsvLine(const std::vector<std::string>& Fields)
{
  std::string Line;
  for (const std::string& Field : Fields) {
    if (&Field != &Fields.front()) Line += ',';
    Line += CsvField(Field);
  }
  return Line + '\n';
}
