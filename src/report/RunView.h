// What the runs show while they work, as the main window presents it. The Qt window
// implements this; tests use a recording fake, so every run can be driven without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "numeric/Precision.h"

struct TColour {
  uint8_t Red, Green, Blue;
  bool operator==(const TColour&) const = default;
};

inline constexpr TColour Blue = {0, 0, 255};
inline constexpr TColour Green = {0, 128, 0};
inline constexpr TColour Yellow = {255, 255, 0};
inline constexpr TColour Red = {255, 0, 0};

// The buttons whose caption a run changes to "Running" and back: ValidateExtended,
// ValidateDouble, ValidateSingle, ValidateAll, BenchmarkExtended, ..., BenchmarkAll, BenchTest.
#define VEMRIX_VALIDATE_BUTTON(Name, Field, Suffix) Validate##Name,
#define VEMRIX_BENCHMARK_BUTTON(Name, Field, Suffix) Benchmark##Name,
enum class TRunButton {
  VEMRIX_PRECISIONS(VEMRIX_VALIDATE_BUTTON) ValidateAll,
  VEMRIX_PRECISIONS(VEMRIX_BENCHMARK_BUTTON) BenchmarkAll,
  BenchTest,
};
#undef VEMRIX_BENCHMARK_BUTTON
#undef VEMRIX_VALIDATE_BUTTON

// Every run button, in the order of TRunButton.
inline constexpr auto AllRunButtons = [] {
  std::array<TRunButton, static_cast<std::size_t>(TRunButton::BenchTest) + 1> Buttons{};
  for (std::size_t I = 0; I < Buttons.size(); ++I) Buttons[I] = static_cast<TRunButton>(I);
  return Buttons;
}();

// The button that validates, or benchmarks, the current candidate of one precision.
TRunButton ValidateButton(TPrecision Precision);
TRunButton BenchmarkButton(TPrecision Precision);
// The precision a button runs alone; none for the buttons that run every candidate.
std::optional<TPrecision> ButtonPrecision(TRunButton Button);

// The caption of a button when no run is in progress ("Validate Extended", ...).
const char* IdleCaption(TRunButton Button);
// The caption of a run's button while the run goes on.
inline constexpr const char* RunningCaption = "Running";

// The read-only summary fields on the right of the window.
enum class TSummaryField {
  Bench1,
  Bench2,
  MaxSpreadBenchPercentage,
  FunctionName,
  AlignMaxSpreadBenchPercentage,
  AlignFunctionName1,
  AlignFunctionName2,
};

class TRunView {
 public:
  virtual ~TRunView() = default;
  // Paint the window at once, while the run goes on blocking the GUI thread.
  virtual void RepaintNow() = 0;
  virtual void SetButtonCaption(TRunButton Button, const std::string& Caption) = 0;
  // The background of the validation lamp, ValidationEdit.
  virtual void SetLampColour(TColour Colour) = 0;
  virtual void SetRuntimeText(const std::string& Text) = 0;
  virtual void SetSummaryText(TSummaryField Field, const std::string& Text) = 0;
  // The background of MaxSpreadBenchPercentageEdit; no colour: its design colour.
  virtual void SetMaxSpreadColour(std::optional<TColour> Colour) = 0;
};

// A view that shows nothing, for runs without a window (the command line, fuzzing, soaks).
class TSilentRunView final : public TRunView {
 public:
  void RepaintNow() override {}
  void SetButtonCaption(TRunButton, const std::string&) override {}
  void SetLampColour(TColour) override {}
  void SetRuntimeText(const std::string&) override {}
  void SetSummaryText(TSummaryField, const std::string&) override {}
  void SetMaxSpreadColour(std::optional<TColour>) override {}
};
