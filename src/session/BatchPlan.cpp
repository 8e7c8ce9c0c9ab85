#include "session/BatchPlan.h"

#include <cwchar>
#include <locale>
#include <optional>

namespace {

// The code points of UTF-8 text; nothing for bytes that are no UTF-8.
std::optional<std::u32string> CodePoints(std::string_view Text)
{
  using TUtf8 = std::codecvt<char32_t, char8_t, std::mbstate_t>;
  const TUtf8& Utf8 = std::use_facet<TUtf8>(std::locale::classic());
  std::u32string Points(Text.size(), U'\0');
  std::mbstate_t State{};
  const auto* Begin = reinterpret_cast<const char8_t*>(Text.data());
  const char8_t* Next = Begin;
  char32_t* Written = Points.data();
  if (!Text.empty() && Utf8.in(State, Begin, Begin + Text.size(), Next, Points.data(), Points.data() + Points.size(),
                               Written) != std::codecvt_base::ok)
    return std::nullopt;
  Points.resize(Written - Points.data());
  return Points;
}

// Unicode's case mappings, which do not depend on the user's locale.
const std::ctype<wchar_t>& UnicodeCase()
{
  static const std::locale Unicode = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();  // ASCII letters only
    }
  }();
  return std::use_facet<std::ctype<wchar_t>>(Unicode);
}

// Through the upper case to the lower, so that letters with more than one lower-case form
// ("ſ" and "s", "ς" and "σ") compare equal.
wchar_t Folded(char32_t Point)
{
  const std::ctype<wchar_t>& Case = UnicodeCase();
  return Case.tolower(Case.toupper(static_cast<wchar_t>(Point)));
}

bool EqualIgnoringCase(std::string_view First, std::string_view Second)
{
  const std::optional<std::u32string> A = CodePoints(First), B = CodePoints(Second);
  if (!A || !B || A->size() != B->size()) return false;
  for (size_t Index = 0; Index < A->size(); ++Index)
    if (Folded((*A)[Index]) != Folded((*B)[Index])) return false;
  return true;
}

}  // namespace

TParameters CommandLineParameters(int argc, char** argv)
{
  return argc > 1 ? TParameters(argv + 1, argv + argc) : TParameters();
}

bool IsSwitch(std::string_view Parameter, std::string_view Name)
{
  if (Parameter.empty() || (Parameter[0] != '-' && Parameter[0] != '/')) return false;
  return EqualIgnoringCase(Parameter.substr(1), Name);
}

TBatchPlan PlanBatch(const TParameters& Parameters)
{
  const auto Given = [&Parameters](std::string_view Name) {
    for (const std::string& Parameter : Parameters)
      if (IsSwitch(Parameter, Name)) return true;
    return false;
  };
  TBatchPlan Plan;
  Plan.DeleteReportFiles = Given("C");
  if (Given("B")) Plan.Run = TBatchRun::BenchmarkAll;
  else if (Given("V")) Plan.Run = TBatchRun::ValidateAll;
  return Plan;
}
