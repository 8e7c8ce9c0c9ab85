/*
 * Turns the notes a sub-test left behind into a readable failure reason. ReasonOf is the way in:
 * it joins the exception's message, the circumstances and the finding, in that order. The kind of
 * sub-test decides which notes are read, and a part without notes comes out empty and is left out.
 */
#include "validation/ValidationDiagnosis.h"

#include <cstdio>

#include "numeric/FloatingPointControl.h"
#include "numeric/X87.h"

namespace {

std::string Format(const char* Pattern, auto... Values)
{
  // snprintf cuts off longer text; a pair of extended values takes at most 62 characters.
  char Text[160];
  std::snprintf(Text, sizeof Text, Pattern, Values...);
  return Text;
}

// Enough digits for an extended value to read back exactly.
std::string Number(long double Value) { return Format("%.21Lg", Value); }

std::string Pair(const TPolarComplexE& V) { return Format("(%.21Lg, %.21Lg)", V.Amplitude, V.Phase); }

std::string Inputs(const TValidationDiagnosis& D) { return "X = " + Pair(D.X) + ", Y = " + Pair(D.Y); }

std::string ItemText(const TSelectionModel& Selection, int Index)
{
  return Index >= 0 && Index < Selection.Count() ? Selection.Items()[Index] : "?";
}

// Where the sub-test stood: the inputs and results of a call, or the setting it ran under.
std::string Circumstances(const TValidationDiagnosis& D)
{
  switch (D.SubTest) {
    case TSubTest::FixedCases:
    case TSubTest::Sweep: {
      // Without inputs no call was begun, so there is nothing to show.
      if (!D.HasInputs) return "";
      const char* ExpectedName = D.SubTest == TSubTest::Sweep ? "reference" : "expected";
      std::string Text = Inputs(D) + ": " + ExpectedName + " " + Pair(D.Expected);
      Text += D.HasResult ? ", candidate " + Pair(D.Result) : ", the candidate did not return";
      return Text;
    }
    case TSubTest::Overflow:
      // Here a normal return is itself the failure, so a result is what makes this text apply.
      if (!D.HasResult) return "";
      return Inputs(D) + ": the candidate returned normally with " + Pair(D.Result);
    case TSubTest::ControlWord:
      if (D.PrecisionItem < 0) return "";
      return "under (" + ItemText(PrecisionSelection(), D.PrecisionItem) + ", " +
             ItemText(RoundingSelection(), D.RoundingItem) + ")";
    case TSubTest::Mxcsr:
      if (D.Call < 0) return "";
      // The mask repeats the one CheckMxcsr applies when loading the register: call 8191 (0x1FFF)
      // ran under 0x1F80.
      return Format("call %d, under MXCSR 0x%04X", D.Call, D.Call & 0xFF80);
  }
  return "";
}

// What the failing comparison or register check found.
std::string Finding(const TValidationDiagnosis& D)
{
  if (D.FailedField) {
    // The wording matters when q equals T: "is not below" still holds then, "exceeds" does not.
    const char* Judgement = D.SubTest == TSubTest::Sweep ? "exceeds" : "is not below";
    return std::string(D.FailedField) + " q = " + Number(D.Quotient) + " " + Judgement + " T = " + Number(D.Tolerance);
  }
  if (D.RegisterChanged) {
    const char* Register = D.SubTest == TSubTest::ControlWord ? "control word" : "MXCSR";
    return Format("the call changed the %s from 0x%04X to 0x%04X", Register, D.Before, D.After);
  }
  return "";
}

}  // namespace

const char* SubTestName(TSubTest SubTest)
{
  switch (SubTest) {
    case TSubTest::FixedCases: return "fixed cases";
    case TSubTest::Sweep: return "reference sweep";
    case TSubTest::Overflow: return "overflow";
    case TSubTest::ControlWord: return "x87 control word";
    case TSubTest::Mxcsr: return "MXCSR";
  }
  return "";
}

TFailureReason ReasonOf(const TValidationDiagnosis& Diagnosis)
{
  // A candidate's result may be any bit pattern; formatting it must not trap.
  const uint16_t ControlWord = X87GetControlWord();
  // Setting the low six bits masks all x87 exceptions and leaves precision and rounding control
  // alone: 0x1332 becomes 0x133F.
  X87LoadControlWord(ControlWord | 0x3F);
  std::string Message;
  if (!Diagnosis.ExceptionMessage.empty()) Message = "the exception \"" + Diagnosis.ExceptionMessage + "\"";
  for (const std::string& Detail : {Circumstances(Diagnosis), Finding(Diagnosis)})
    if (!Detail.empty()) Message += (Message.empty() ? "" : "; ") + Detail;
  // Must come before the old control word is loaded: a flag raised while masked would otherwise
  // trap at a later x87 instruction once its exception is unmasked again.
  X87ClearExceptions();
  X87LoadControlWord(ControlWord);
  return {SubTestName(Diagnosis.SubTest), Message.empty() ? "the sub-test returned false" : Message};
}
