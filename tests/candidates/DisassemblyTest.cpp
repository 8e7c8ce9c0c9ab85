// The built program's machine code: each x87 routine is its sequence and nothing else, every
// routine starts at a multiple of 4 and is not aligned further, the C++ callers of the x87
// subroutines call them in order, and vemrix-cli list reports the digits of the real entry
// addresses.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "ProcessRunner.h"
#include "RoutineTable.h"

namespace {

struct TDisassembledRoutine {
  uint64_t Address;
  std::vector<std::string> Instructions;  // as objdump prints them, blanks collapsed
  std::vector<uint64_t> InstructionAddresses;
};

// objdump writes ST0 as "st" in some operand positions and "st(0)" in others.
std::string Normalised(const std::string& Instruction)
{
  std::string Text = std::regex_replace(Instruction, std::regex("\\s+"), " ");
  // The lookahead leaves registers that already carry a number alone: "fmul st(1),st" becomes
  // "fmul st(1),st(0)".
  Text = std::regex_replace(Text, std::regex("\\bst\\b(?!\\()"), "st(0)");
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  return Text;
}

// objdump shows an FWAIT (byte 9B) that precedes an x87 instruction as part of it, so the raw
// bytes are read as well and such an FWAIT is listed as the instruction it is.
const std::map<std::string, TDisassembledRoutine>& Disassembly()
{
  // A static initialised on first use, so objdump runs once per process and the tests share the
  // parsed result.
  static const std::map<std::string, TDisassembledRoutine> Routines = [] {
    std::map<std::string, TDisassembledRoutine> Parsed;
    // An x86 instruction has at most 15 bytes, so a width of 16 keeps each on one line; a
    // continuation line would carry bytes without any text. Intel syntax puts the destination
    // first, as the sequences below do.
    const TProcessResult Result = RunProgram(OBJDUMP_PATH, {"-d", "-M", "intel", "--insn-width=16", VEMRIX_CLI_PATH});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::regex Symbol("^([0-9a-f]+) <([^>]+)>:$");
    const std::regex Instruction("^\\s*([0-9a-f]+):\\t([0-9a-f ]+)\\t(.*)$");
    std::istringstream Lines(Result.Out);
    // Points into the map, whose elements do not move when others are inserted. It stays null
    // until the first symbol line, so instructions before that are skipped.
    TDisassembledRoutine* Current = nullptr;
    std::smatch Match;
    for (std::string Line; std::getline(Lines, Line);) {
      if (std::regex_match(Line, Match, Symbol)) {
        Current = &(Parsed[Match[2]] = {std::stoull(Match[1], nullptr, 16), {}, {}});
      } else if (Current && std::regex_match(Line, Match, Instruction)) {
        const uint64_t Address = std::stoull(Match[1], nullptr, 16);
        const std::string Text = Normalised(Match[3]);
        // An FWAIT that objdump already prints alone also begins with 9b; the test on the text
        // keeps it from being listed twice. When one is split off, both entries get the address of
        // the 9B byte.
        if (Match[2].str().starts_with("9b ") && Text != "fwait") {
          Current->InstructionAddresses.push_back(Address);
          Current->Instructions.push_back("fwait");
        }
        Current->InstructionAddresses.push_back(Address);
        Current->Instructions.push_back(Text);
      }
    }
    return Parsed;
  }();
  return Routines;
}

// The sequences, with {W} for the operand width of the precision and {S} for the offset of
// the second field.
using TSequence = std::vector<std::string>;

// Lets the sequences share blocks. The constants below are initialised in the order they are
// written, so a block must stand above the sequences built from it.
TSequence operator+(TSequence A, const TSequence& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// FSINCOS leaves the cosine in st(0) above the sine. With the amplitude loaded on top they are
// st(1) and st(2), so the products come out as re above im and are stored in that order. The FWAIT
// makes a pending unmasked exception surface before the return.
const TSequence PolarToRectX87 = {"fld {W} [rdi+{S}]",
                                  "fsincos",
                                  "fld {W} [rdi]",
                                  "fmul st(1),st(0)",
                                  "fmulp st(2),st(0)",
                                  "fstp {W} [rsi]",
                                  "fstp {W} [rsi+{S}]",
                                  "fwait",
                                  "ret"};
// Keeps re and im on the stack below the sum of squares, so each field is loaded once. FFREE
// empties the register holding the square of im, which lies at the bottom and could not be popped
// there. FPATAN then finds re in st(0) and im in st(1). For re = 3 and im = 4 the amplitude is the
// root of 25, 5.
const TSequence RectToPolarX87ED = {"fld {W} [rdi+{S}]",  "fld st(0)", "fmul st(0),st(0)", "fxch st(1)",
                                    "fld {W} [rdi]",      "fld st(0)", "fmul st(0),st(0)", "fadd st(0),st(3)",
                                    "ffree st(3)",        "fsqrt",     "fstp {W} [rsi]",   "fpatan",
                                    "fstp {W} [rsi+{S}]", "ret"};
// Loads both fields a second time for FPATAN instead of keeping copies. That happens after the
// amplitude is stored, so the input at rdi must not be the output at rsi.
const TSequence RectToPolarX87S = {
    "fld {W} [rdi]",  "fmul st(0),st(0)",  "fld {W} [rdi+{S}]", "fmul st(0),st(0)", "faddp st(1),st(0)",  "fsqrt",
    "fstp {W} [rsi]", "fld {W} [rdi+{S}]", "fld {W} [rdi]",     "fpatan",           "fstp {W} [rsi+{S}]", "ret"};
// X and then Y: phase, FSINCOS, amplitude, two products; then the two sums.
const TSequence ConvertXThenY = {"fld {W} [rdi+{S}]", "fsincos",           "fld {W} [rdi]",     "fmul st(1),st(0)",
                                 "fmulp st(2),st(0)", "fld {W} [rsi+{S}]", "fsincos",           "fld {W} [rsi]",
                                 "fmul st(1),st(0)",  "fmulp st(2),st(0)", "faddp st(2),st(0)", "faddp st(2),st(0)"};
// Expects re in st(0) and im in st(1), as ConvertXThenY leaves them. FPATAN consumes copies, and
// the originals are then squared. The block leaves the stack empty and has no return, so what uses
// it must add an ending.
const TSequence PhaseThenAmplitude = {
    "fld st(1)",        "fld st(1)",         "fpatan", "fstp {W} [rdx+{S}]", "fmul st(0),st(0)", "fxch st(1)",
    "fmul st(0),st(0)", "faddp st(1),st(0)", "fsqrt",  "fstp {W} [rdx]"};
// The amplitude is stored before the phase here. The copies are squared and FPATAN takes the
// originals, the reverse of PhaseThenAmplitude.
const TSequence RuvIa32_3 = ConvertXThenY + TSequence{"fld st(1)",
                                                      "fld st(1)",
                                                      "fmul st(0),st(0)",
                                                      "fxch st(1)",
                                                      "fmul st(0),st(0)",
                                                      "faddp st(1),st(0)",
                                                      "fsqrt",
                                                      "fstp {W} [rdx]",
                                                      "fpatan",
                                                      "fstp {W} [rdx+{S}]",
                                                      "fwait",
                                                      "ret"};
// Multiplies the sine before the cosine, the opposite of ConvertXThenY, but still ends each
// conversion with re above im. From the two sums on, the steps are the same as ConvertXThenY
// followed by PhaseThenAmplitude.
const TSequence TovIa32_1 = {"fld {W} [rdi+{S}]",
                             "fsincos",
                             "fld {W} [rdi]",
                             "fmul st(2),st(0)",
                             "fmulp st(1),st(0)",
                             "fld {W} [rsi+{S}]",
                             "fsincos",
                             "fld {W} [rsi]",
                             "fmul st(2),st(0)",
                             "fmulp st(1),st(0)",
                             "faddp st(2),st(0)",
                             "faddp st(2),st(0)",
                             "fld st(1)",
                             "fld st(1)",
                             "fpatan",
                             "fstp {W} [rdx+{S}]",
                             "fmul st(0),st(0)",
                             "fxch st(1)",
                             "fmul st(0),st(0)",
                             "faddp st(1),st(0)",
                             "fsqrt",
                             "fstp {W} [rdx]",
                             "fwait",
                             "ret"};
// Squares a copy of re and then a copy of im fetched from st(2), which needs no FXCH.
const TSequence MunIa32_1 =
    ConvertXThenY + TSequence{"fld st(0)", "fmul st(0),st(0)", "fld st(2)", "fmul st(0),st(0)",   "faddp st(1),st(0)",
                              "fsqrt",     "fstp {W} [rdx]",   "fpatan",    "fstp {W} [rdx+{S}]", "ret"};
const TSequence MunIa32_2 = ConvertXThenY + PhaseThenAmplitude + TSequence{"fwait", "ret"};
// Here the amplitude lies below the sine and cosine, and the products end with im above re. That
// is why the copies for FPATAN come from st(0) and then st(2): it still needs re on top of im. The
// ending is added for each precision in ExpectedSequences.
const TSequence MunIa32_3 = {"fld {W} [rdi]",
                             "fld {W} [rdi+{S}]",
                             "fsincos",
                             "fld st(2)",
                             "fmulp st(2),st(0)",
                             "fmulp st(2),st(0)",
                             "fld {W} [rsi]",
                             "fld {W} [rsi+{S}]",
                             "fsincos",
                             "fld st(2)",
                             "fmulp st(2),st(0)",
                             "fmulp st(2),st(0)",
                             "faddp st(2),st(0)",
                             "faddp st(2),st(0)",
                             "fld st(0)",
                             "fld st(2)",
                             "fpatan",
                             "fstp {W} [rdx+{S}]",
                             "fmul st(0),st(0)",
                             "fxch st(1)",
                             "fmul st(0),st(0)",
                             "faddp st(1),st(0)",
                             "fsqrt",
                             "fstp {W} [rdx]"};
// Takes both sines and cosines before any product, so with an amplitude on top five of the eight
// x87 registers are in use. The amplitude of X therefore reaches its cosine and sine at st(3) and
// st(4), past those of Y.
const TSequence MunIa32_4 =
    TSequence{"fld {W} [rdi+{S}]", "fsincos",           "fld {W} [rsi+{S}]", "fsincos",
              "fld {W} [rdi]",     "fmul st(3),st(0)",  "fmulp st(4),st(0)", "fld {W} [rsi]",
              "fmul st(1),st(0)",  "fmulp st(2),st(0)", "faddp st(2),st(0)", "faddp st(2),st(0)"} +
    PhaseThenAmplitude;
// Duplicates the amplitude first, so each FMULP uses up one copy and no separate multiplication
// without a pop is needed. Each conversion leaves re above im.
const TSequence BexIa32_1 =
    TSequence{"fld {W} [rdi]",     "fld st(0)",         "fld {W} [rdi+{S}]", "fsincos",           "fmulp st(2),st(0)",
              "fmulp st(2),st(0)", "fld {W} [rsi]",     "fld st(0)",         "fld {W} [rsi+{S}]", "fsincos",
              "fmulp st(2),st(0)", "fmulp st(2),st(0)", "faddp st(2),st(0)", "faddp st(2),st(0)"} +
    PhaseThenAmplitude + TSequence{"fwait", "ret"};
// Single and double end with FWAIT; extended, whose last store cannot overflow, does not.
const TSequence NarrowEnding = {"fwait", "ret"};
const TSequence ExtendedEnding = {"ret"};

// For 'E', "fld {W} [rdi+{S}]" becomes "fld TBYTE PTR [rdi+0x10]": the extended value has 10 bytes
// but the next field starts 16 bytes on. A suffix other than 'E' or 'D' is treated as single.
TSequence ForPrecision(const TSequence& Template, char Suffix)
{
  const std::string Width = Suffix == 'E' ? "TBYTE PTR" : Suffix == 'D' ? "QWORD PTR" : "DWORD PTR";
  const std::string Second = Suffix == 'E' ? "0x10" : Suffix == 'D' ? "0x8" : "0x4";
  TSequence Result;
  for (const std::string& Line : Template)
    Result.push_back(
        std::regex_replace(std::regex_replace(Line, std::regex("\\{W\\}"), Width), std::regex("\\{S\\}"), Second));
  return Result;
}

std::map<std::string, TSequence> ExpectedSequences()
{
  std::map<std::string, TSequence> Expected;
  for (char P : {'E', 'D', 'S'}) {
    const std::string Suffix(1, P);
    // Only Vemrix_MUN_IA32_3 and Vemrix_MUN_IA32_4 vary their ending with the precision; the other
    // templates contain their own.
    const TSequence& Ending = P == 'E' ? ExtendedEnding : NarrowEnding;
    Expected["PolarToRectX87" + Suffix] = ForPrecision(PolarToRectX87, P);
    Expected["Vemrix_TOV_IA32_1" + Suffix] = ForPrecision(TovIa32_1, P);
    Expected["Vemrix_MUN_IA32_2" + Suffix] = ForPrecision(MunIa32_2, P);
    Expected["Vemrix_MUN_IA32_3" + Suffix] = ForPrecision(MunIa32_3 + Ending, P);
    Expected["Vemrix_MUN_IA32_4" + Suffix] = ForPrecision(MunIa32_4 + Ending, P);
    Expected["Vemrix_BEX_IA32_1" + Suffix] = ForPrecision(BexIa32_1, P);
  }
  // Extended and double share one template, while single has its own. The last two entries are
  // routines found only in the extended list.
  Expected["RectToPolarX87E"] = ForPrecision(RectToPolarX87ED, 'E');
  Expected["RectToPolarX87D"] = ForPrecision(RectToPolarX87ED, 'D');
  Expected["RectToPolarX87S"] = ForPrecision(RectToPolarX87S, 'S');
  Expected["Vemrix_RUV_IA32_3E"] = ForPrecision(RuvIa32_3, 'E');
  Expected["Vemrix_MUN_IA32_1E"] = ForPrecision(MunIa32_1, 'E');
  return Expected;
}

// Searching for "nop" anywhere also accepts the long forms with operands or prefixes; "xchg ax,ax"
// is how the two-byte one is printed.
bool IsPadding(const std::string& Instruction)
{
  return Instruction.find("nop") != std::string::npos || Instruction == "xchg ax,ax";
}

TEST(DisassemblyTest, EachX87RoutineIsItsSequenceAndNothingElse)
{
  const auto Expected = ExpectedSequences();
  // Six routines in three precisions make 18, and the five entries added after the loop make 23.
  EXPECT_EQ(Expected.size(), 23u);
  for (const auto& [Symbol, Sequence] : Expected) {
    SCOPED_TRACE(Symbol);
    const auto Found = Disassembly().find(Symbol);
    ASSERT_NE(Found, Disassembly().end());
    const TSequence& Code = Found->second.Instructions;
    // Without this, a routine shorter than its sequence would make the range on the next line run
    // past the end.
    ASSERT_GE(Code.size(), Sequence.size());
    EXPECT_EQ(TSequence(Code.begin(), Code.begin() + Sequence.size()), Sequence);
    // objdump lists the filler before the next symbol under this one, so padding may follow the
    // return but no other instruction may.
    for (size_t I = Sequence.size(); I < Code.size(); ++I)
      EXPECT_TRUE(IsPadding(Code[I])) << "after the return: " << Code[I];
  }
}

// The padding the assembler or compiler put before the routine: from the end of the code of
// the symbol before it to its entry.
uint64_t PaddingBefore(const std::string& Symbol)
{
  const uint64_t Entry = Disassembly().at(Symbol).Address;
  const TDisassembledRoutine* Previous = nullptr;
  // The map is ordered by name and not by address, so the predecessor is found by looking for the
  // highest address below the entry.
  for (const auto& [Name, Routine] : Disassembly())
    if (Routine.Address < Entry && (!Previous || Routine.Address > Previous->Address)) Previous = &Routine;
  if (!Previous) return 0;
  size_t End = Previous->Instructions.size();
  while (End > 0 && IsPadding(Previous->Instructions[End - 1])) --End;
  // End is now the index of the first trailing padding instruction. If that lies at 0x1003 and the
  // entry is 0x1004, the result is 1.
  return End == Previous->Instructions.size() ? 0 : Entry - Previous->InstructionAddresses[End];
}

TEST(DisassemblyTest, EveryRoutineStartsAtAMultipleOf4AndIsNotAlignedFurther)
{
  for (const TRoutine& R : AllRoutines()) {
    SCOPED_TRACE(R.Symbol);
    const auto Found = Disassembly().find(R.Symbol);
    ASSERT_NE(Found, Disassembly().end());
    EXPECT_EQ(Found->second.Address % 4, 0u);
    // Reaching a multiple of 4 takes at most 3 bytes. From 0x1005 the next one is 3 bytes away,
    // whereas alignment to 16 would take 11, so 4 or more reveals a stricter alignment.
    EXPECT_LT(PaddingBefore(R.Symbol), 4u) << "bytes of padding before the entry";
  }
}

TEST(DisassemblyTest, RuvIa32_1And2CallTheSubroutinesTheirStepsName)
{
  // A call in last position may be compiled to a jump, so both count. The name must be followed
  // directly by ">", which excludes jumps to an offset inside a subroutine. Group 2 is the whole
  // name.
  const std::regex Call("^(call|jmp) [0-9a-f]+ <((Polar|Rect)To(Rect|Polar)X87[EDS])>$");
  for (char P : {'E', 'D', 'S'}) {
    const std::string Suffix(1, P);
    const auto SubroutinesCalledBy = [&](const std::string& Symbol) {
      std::vector<std::string> Called;
      std::smatch Match;
      for (const std::string& Instruction : Disassembly().at(Symbol).Instructions)
        if (std::regex_match(Instruction, Match, Call)) Called.push_back(Match[2]);
      return Called;
    };
    // The lists are compared whole, so number and order matter: one conversion to rectangular
    // here, and below two of them followed by the one back to polar.
    EXPECT_EQ(SubroutinesCalledBy("Vemrix_RUV_IA32_1" + Suffix), std::vector<std::string>{"PolarToRectX87" + Suffix});
    EXPECT_EQ(
        SubroutinesCalledBy("Vemrix_RUV_IA32_2" + Suffix),
        (std::vector<std::string>{"PolarToRectX87" + Suffix, "PolarToRectX87" + Suffix, "RectToPolarX87" + Suffix}));
  }
}

TEST(DisassemblyTest, ListReportsTheDigitOfEachEntryAddress)
{
  const TProcessResult List = RunProgram(VEMRIX_CLI_PATH, {"list", "--format", "csv"});
  ASSERT_EQ(List.ExitCode, 0);
  std::istringstream Lines(List.Out);
  std::string Header;
  std::getline(Lines, Header);
  ASSERT_EQ(Header, "precision,index,name,alignment_digit");
  int Checked = 0;
  for (std::string Word, Index, Name, Digit; std::getline(Lines, Word, ',') && std::getline(Lines, Index, ',') &&
                                             std::getline(Lines, Name, ',') && std::getline(Lines, Digit);) {
    // The first letter of the precision word is the suffix of the symbol: "Extended" and
    // "Vemrix_RUV_Pas_1" give "Vemrix_RUV_Pas_1E". A name that is not a symbol of the program
    // makes at() below throw.
    const std::string Symbol = Name + Word[0];
    const uint64_t Address = Disassembly().at(Symbol).Address;
    // The running program may be loaded at another base than objdump shows, but a base is a
    // multiple of the page size, so the last hex digit is the same.
    EXPECT_EQ(Digit, std::string(1, "0123456789ABCDEF"[Address % 16])) << Symbol;
    ++Checked;
  }
  // 14 extended, 12 double and 12 single candidates. Without the count, a listing with no rows
  // would pass.
  EXPECT_EQ(Checked, 38);
}

}  // namespace
