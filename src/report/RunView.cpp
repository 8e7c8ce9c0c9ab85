#include "report/RunView.h"

const char* IdleCaption(TRunButton Button)
{
  switch (Button) {
    case TRunButton::ValidateExtended: return "Validate Extended";
    case TRunButton::ValidateDouble: return "Validate Double";
    case TRunButton::ValidateSingle: return "Validate Single";
    case TRunButton::ValidateAll: return "Validate All";
    case TRunButton::BenchmarkExtended: return "Benchmark Extended";
    case TRunButton::BenchmarkDouble: return "Benchmark Double";
    case TRunButton::BenchmarkSingle: return "Benchmark Single";
    case TRunButton::BenchmarkAll: return "Benchmark All";
    case TRunButton::BenchTest: return "Bench Test";
  }
  return "";
}
