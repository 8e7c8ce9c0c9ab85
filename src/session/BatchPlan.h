// The command-line switches that make vemrix run one all-candidates job unattended, and what
// they ask for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command line's parameters as the program received them, without the program name.
using TParameters = std::vector<std::string>;

TParameters CommandLineParameters(int argc, char** argv);

// True when the parameter starts with "-" or "/" and the whole rest equals Name, compared
// without regard to case: -b, /B and -B are the switch "B"; B and -bench are not. Both are
// UTF-8, and letters beyond ASCII compare by their Unicode case too.
bool IsSwitch(std::string_view Parameter, std::string_view Name);

enum class TBatchRun { None, BenchmarkAll, ValidateAll };

struct TBatchPlan {
  bool DeleteReportFiles = false;   // "C": both report files go before anything else runs
  TBatchRun Run = TBatchRun::None;  // "B" wins over "V"
  bool operator==(const TBatchPlan&) const = default;
};

// The plan for the parameters; unknown parameters are ignored.
TBatchPlan PlanBatch(const TParameters& Parameters);
