// The command line of vemrix on arbitrary parameters (separated by NUL bytes): the switch
// test must find exactly the parameters "-" or "/" followed by B, V or C in either case, and
// the batch progress must read the same texts as report lines without fault.
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "report/ReportModel.h"
#include "session/BatchPlan.h"
#include "session/BatchProgress.h"

namespace {

// The switch test written out on the bytes themselves.
bool GivesSwitch(const std::string& Parameter, char Letter)
{
  return Parameter.size() == 2 && (Parameter[0] == '-' || Parameter[0] == '/') &&
         (Parameter[1] == Letter || Parameter[1] == Letter - 'A' + 'a');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  std::vector<std::string> Parameters;
  const std::string Text = TextOf(Data, Size);
  size_t Start = 0;
  for (size_t End; (End = Text.find('\0', Start)) != std::string::npos; Start = End + 1)
    Parameters.push_back(Text.substr(Start, End - Start));
  Parameters.push_back(Text.substr(Start));

  std::string ProgramName = "vemrix";
  std::vector<char*> Argv = {ProgramName.data()};
  for (std::string& Parameter : Parameters) Argv.push_back(Parameter.data());
  Argv.push_back(nullptr);
  const TParameters Received = CommandLineParameters(static_cast<int>(Argv.size() - 1), Argv.data());
  FUZZ_CHECK(Received == Parameters);

  const TBatchPlan Plan = PlanBatch(Received);
  bool B = false, V = false, C = false;
  for (const std::string& Parameter : Parameters) {
    B = B || GivesSwitch(Parameter, 'B');
    V = V || GivesSwitch(Parameter, 'V');
    C = C || GivesSwitch(Parameter, 'C');
  }
  FUZZ_CHECK(Plan.DeleteReportFiles == C);
  FUZZ_CHECK(Plan.Run == (B ? TBatchRun::BenchmarkAll : V ? TBatchRun::ValidateAll : TBatchRun::None));

  static std::FILE* const Nowhere = std::fopen("/dev/null", "w");
  TReportModel Report;
  TBatchProgress Progress(Report, Nowhere);
  for (const std::string& Parameter : Parameters) Report.AppendText(Parameter);
  return 0;
}
