#include "sysinfo/CpuidDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <optional>
#include <string_view>

#include "platform/Files.h"

namespace {

constexpr std::string_view RegisterLineForm =
    "not a CPUID register line (expected \"CPUID <leaf>: <EAX>-<EBX>-<ECX>-<EDX>\", "
    "each 8 hexadecimal digits)";

int HexDigitValue(char C)
{
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// Reads the text of a line from left to right.
class TLineReader {
 public:
  explicit TLineReader(std::string_view Text) : Rest(Text) {}

  bool Literal(std::string_view Expected)
  {
    if (Rest.substr(0, Expected.size()) != Expected) return false;
    Rest.remove_prefix(Expected.size());
    return true;
  }

  // At least one blank.
  bool Blanks()
  {
    size_t N = 0;
    while (N < Rest.size() && IsBlank(Rest[N])) ++N;
    Rest.remove_prefix(N);
    return N > 0;
  }

  // Exactly Digits hexadecimal digits (Digits 0: one or more).
  std::optional<uint32_t> Hex(size_t Digits)
  {
    uint32_t Value = 0;
    size_t N = 0;
    while (N < Rest.size() && HexDigitValue(Rest[N]) >= 0 && (Digits == 0 || N < Digits) && N < 8)
      Value = Value * 16 + HexDigitValue(Rest[N++]);
    if (N == 0 || (Digits != 0 && N != Digits)) return std::nullopt;
    Rest.remove_prefix(N);
    return Value;
  }

  std::string_view Remaining() const { return Rest; }

 private:
  std::string_view Rest;
};

struct TRegisterLine {
  uint32_t Leaf;
  std::optional<uint32_t> SubLeaf;  // from an "[SL nn]" annotation
  TCpuidResult Registers;
};

std::optional<TRegisterLine> ParseRegisterLine(std::string_view Text)
{
  TLineReader Reader(Text);
  TRegisterLine Line{};
  if (!Reader.Literal("CPUID") || !Reader.Blanks()) return std::nullopt;
  const auto Leaf = Reader.Hex(8);
  if (!Leaf || !Reader.Literal(":") || !Reader.Blanks()) return std::nullopt;
  Line.Leaf = *Leaf;
  uint32_t* const Registers[] = {&Line.Registers.Eax, &Line.Registers.Ebx, &Line.Registers.Ecx, &Line.Registers.Edx};
  for (int I = 0; I < 4; ++I) {
    if (I > 0 && !Reader.Literal("-")) return std::nullopt;
    const auto Value = Reader.Hex(8);
    if (!Value) return std::nullopt;
    *Registers[I] = *Value;
  }
  const std::string_view Annotations = Reader.Remaining();
  if (!Annotations.empty() && !IsBlank(Annotations.front())) return std::nullopt;
  if (const size_t At = Annotations.find("[SL "); At != std::string_view::npos) {
    TLineReader SubLeaf(Annotations.substr(At + 4));
    const auto Value = SubLeaf.Hex(0);
    if (!Value || !SubLeaf.Literal("]")) return std::nullopt;
    Line.SubLeaf = Value;
  }
  return Line;
}

// "Logical CPU #0", or "CPUID Registers / Logical CPU #0" as newer versions of the dump tool
// title a processor's section. Their other sections of one processor ("MSR Registers /
// Logical CPU #0") hold no CPUID lines and are read past.
bool IsProcessorTitle(std::string_view Title)
{
  constexpr std::string_view Registers = "CPUID Registers / ", Numbered = "Logical CPU #";
  if (Title.starts_with("Logical CPU")) return true;
  if (!Title.starts_with(Registers)) return false;
  Title.remove_prefix(Registers.size());
  return Title.starts_with(Numbered) && Title.size() > Numbered.size() && Title[Numbered.size()] >= '0' &&
         Title[Numbered.size()] <= '9';
}

// The title of a "------[ Title ]------" heading, or nothing for any other line.
std::optional<std::string_view> HeadingTitle(std::string_view Text)
{
  constexpr std::string_view Open = "------[", Close = "]------";
  if (Text.substr(0, Open.size()) != Open) return std::nullopt;
  const size_t End = Text.find(Close, Open.size());
  if (End == std::string_view::npos) return std::nullopt;
  std::string_view Title = Text.substr(Open.size(), End - Open.size());
  while (!Title.empty() && IsBlank(Title.front())) Title.remove_prefix(1);
  while (!Title.empty() && IsBlank(Title.back())) Title.remove_suffix(1);
  return Title;
}

// The lines of a dump, bounded: a line or a text beyond the bounds and a text that cannot be
// read raise, so that neither a file without newlines nor a failing device passes for a short
// or an empty dump.
class TDumpLines {
 public:
  TDumpLines(std::istream& Text, const std::string& Source) : Text(Text), Source(Source) {}

  // The next line without its newline, valid until the next call; nothing at the end.
  std::optional<std::string_view> Next(int LineNumber)
  {
    errno = 0;  // so that a read error can be named
    Text.getline(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
    const size_t Extracted = static_cast<size_t>(Text.gcount());
    BytesRead += Extracted;
    if (Text.bad()) {
      const int Error = errno;
      throw TCpuidDumpError(Source + ": cannot be read" +
                            (Error != 0 ? std::string(": ") + std::strerror(Error) : std::string()));
    }
    if (Extracted == 0) return std::nullopt;
    // The newline is extracted but not stored; the last line of the text may lack one. A
    // line that fills the buffer without its end fails.
    const size_t Length = Text.eof() ? Extracted : Extracted - 1;
    if ((Text.fail() && !Text.eof()) || Length > MaxCpuidDumpLineLength)
      throw TCpuidDumpError(Source, LineNumber,
                            "a line longer than " + std::to_string(MaxCpuidDumpLineLength) + " characters");
    if (BytesRead > MaxCpuidDumpBytes)
      throw TCpuidDumpError(Source + ": larger than " + std::to_string(MaxCpuidDumpBytes >> 20) +
                            " MiB, more than any CPUID dump holds");
    return std::string_view(Buffer.data(), Length);
  }

 private:
  std::istream& Text;
  const std::string& Source;
  // Room for the longest line, one character more (storing that many means too long) and
  // the terminating zero that getline writes.
  std::vector<char> Buffer = std::vector<char>(MaxCpuidDumpLineLength + 2);
  size_t BytesRead = 0;
};

}  // namespace

TCpuidDumpError::TCpuidDumpError(const std::string& Source, int Line, const std::string& Problem)
    : std::runtime_error(Source + ":" + std::to_string(Line) + ": " + Problem)
{
}

TCpuidDump TCpuidDump::Parse(std::istream& Text, const std::string& Source)
{
  enum class TPlace { BeforeHeadings, InProcessor, Elsewhere };
  TPlace Place = TPlace::BeforeHeadings;
  TCpuidDump Dump;
  std::map<uint32_t, uint32_t> LinesOfLeaf;  // in the current processor's section
  int SectionLine = 0;                       // the heading of the current processor's section

  auto EndSection = [&] {
    if (Place == TPlace::InProcessor && Dump.Processors.back().empty())
      throw TCpuidDumpError(Source, SectionLine, "a Logical CPU section without CPUID lines");
  };

  TDumpLines Lines(Text, Source);
  for (int LineNumber = 1;; ++LineNumber) {
    const std::optional<std::string_view> Next = Lines.Next(LineNumber);
    if (!Next) break;
    std::string_view Line = *Next;
    while (!Line.empty() && IsBlank(Line.front())) Line.remove_prefix(1);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);

    if (const auto Title = HeadingTitle(Line)) {
      EndSection();
      if (IsProcessorTitle(*Title)) {
        Place = TPlace::InProcessor;
        Dump.Processors.emplace_back();
        LinesOfLeaf.clear();
        SectionLine = LineNumber;
      } else {
        Place = TPlace::Elsewhere;
      }
      continue;
    }
    if (Place == TPlace::Elsewhere || Line.substr(0, 5) != "CPUID") continue;

    const auto Register = ParseRegisterLine(Line);
    if (!Register) throw TCpuidDumpError(Source, LineNumber, std::string(RegisterLineForm));
    if (Dump.Processors.empty()) Dump.Processors.emplace_back();  // a dump of bare lines
    const uint32_t SubLeaf = Register->SubLeaf.value_or(LinesOfLeaf[Register->Leaf]);
    ++LinesOfLeaf[Register->Leaf];
    if (!Dump.Processors.back().emplace(std::pair(Register->Leaf, SubLeaf), Register->Registers).second) {
      char Problem[96];
      std::snprintf(Problem, sizeof Problem, "CPUID %08X sub-leaf %X is recorded twice for this processor",
                    Register->Leaf, SubLeaf);
      throw TCpuidDumpError(Source, LineNumber, Problem);
    }
  }
  EndSection();
  if (Dump.Processors.empty()) throw TCpuidDumpError(Source + ": no CPUID register lines");
  return Dump;
}

TCpuidDump TCpuidDump::Load(const std::string& FileName)
{
  const int Descriptor = OpenForReading(FileName);
  if (Descriptor < 0)
    throw TCpuidDumpError(FileName + ": cannot be opened: " +
                          (errno == ETIMEDOUT ? "a FIFO that no program wrote to within " +
                                                    std::to_string(FifoWriterPatience.count() / 1000) + " seconds"
                                              : std::string(std::strerror(errno))));
  __gnu_cxx::stdio_filebuf<char> Buffer(Descriptor, std::ios::in);  // closes the descriptor
  std::istream File(&Buffer);
  return Parse(File, FileName);
}

TCpuidResult TCpuidDump::Lookup(const TLeaves& Leaves, uint32_t Leaf, uint32_t SubLeaf)
{
  const auto Found = Leaves.find({Leaf, SubLeaf});
  return Found == Leaves.end() ? TCpuidResult{} : Found->second;
}

TCpuidResult TCpuidDump::Cpuid(uint32_t Leaf, uint32_t SubLeaf) { return Lookup(Processors.front(), Leaf, SubLeaf); }

std::vector<TCpuidResult> TCpuidDump::CpuidOnEachProcessor(uint32_t Count, uint32_t Leaf)
{
  if (Count > Processors.size())
    throw std::out_of_range("The dump records " + std::to_string(Processors.size()) + " processors, not " +
                            std::to_string(Count));
  std::vector<TCpuidResult> Results;
  for (uint32_t I = 0; I < Count; ++I) Results.push_back(Lookup(Processors[I], Leaf, 0));
  return Results;
}
