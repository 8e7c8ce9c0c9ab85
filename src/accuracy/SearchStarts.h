// The inputs a search starts its first climbs from: the worst inputs that vemrix-cli accuracy
// recorded for each routine, read back from its CSV or JSON output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "accuracy/AccuracyRun.h"
#include "accuracy/WorstCaseSearch.h"

// One routine's recorded worst inputs.
struct TRecordedInputs {
  TPrecision Precision = TPrecision::Extended;
  bool Peer = false;
  std::string Name;
  std::vector<TInputText> Inputs;
};

// The worst inputs of the rows in the files at Paths (accuracy's CSV or JSON, of a whole run or
// of a shard, merged or not) for the routines of Precision (every precision when none) named
// Name (every routine when empty): each input once, a routine's in the order of the errors
// recorded with them, the largest first (of equal ones in the order of their decimals), so that
// the order of the files and of their rows changes nothing. Raises std::runtime_error naming the
// file and, where it is in one, the line or result for: a file that cannot be read or is no
// such output, a routine that its precision does not have, a precision, kind, field, error or
// input that is malformed (an input that is no finite number of the row's precision, a negative
// amplitude), a file that records no worst input of the routines searched.
std::vector<TRecordedInputs> ReadRecordedInputs(std::span<const std::string> Paths, std::optional<TPrecision> Precision,
                                                const std::string& Name);

// For each subject, its inputs of Recorded as values of P, in their order; none for a subject
// that Recorded does not name.
template <class P>
std::vector<std::vector<TInputPair<P>>> RecordedInputsOf(std::span<const TAccuracySubject<P>> Subjects,
                                                         std::span<const TRecordedInputs> Recorded);
