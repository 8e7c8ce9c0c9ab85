// A line of the report as the runs write it: a validation verdict, a benchmark result or the
// failure of a benchmark run. The runs produce this record and the report keeps it; its text
// is what the window shows and the report files copy, and what readers of those files get
// back as the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "numeric/Precision.h"

// Why a validation failed, for the front ends that show it beside the verdict: the sub-test
// and what went wrong in it.
struct TFailureReason {
  std::string SubTest;
  std::string Message;
  // "<sub-test> failed; <message>", for a status line or a progress line.
  std::string Text() const;
  bool operator==(const TFailureReason&) const = default;
};

struct TReportLine {
  enum class TKind { Validation, Result, Failure };

  TKind Kind = TKind::Validation;
  std::string Name;
  TPrecision Precision = TPrecision::Extended;
  // The candidate's entry address modulo 16, "0" to "F"; empty when the run failed before
  // it could read it.
  std::string AlignmentDigit;
  bool Passed = false;                        // of a validation
  int32_t Score1 = 0, Score2 = 0, Total = 0;  // of a result
  // Of a failed validation, when the run knows it. The line's text never carries it, so a
  // parsed line has none.
  std::optional<TFailureReason> Reason;

  static TReportLine Validation(std::string Name, TPrecision Precision, std::string Digit, bool Passed);
  static TReportLine Result(std::string Name, TPrecision Precision, std::string Digit, int32_t Score1, int32_t Score2,
                            int32_t Total);
  static TReportLine Failure(std::string Name, TPrecision Precision, std::string Digit);

  // Tab-separated: name, precision word, alignment digit, then "Passed" or "Failed" for a
  // validation; score 1, score 2 and total for a result; "Failed", "9999", "9999" for a
  // failure.
  std::string Format() const;
  // The record a line of one of these three forms was formatted from, so that formatting it
  // again gives the same text; nothing for any other text.
  static std::optional<TReportLine> Parse(const std::string& Text);

  bool operator==(const TReportLine&) const = default;

 private:
  static TReportLine Of(TKind Kind, std::string Name, TPrecision Precision, std::string Digit);
};
