// A run view that records what the runs show, for tests that drive runs without a window.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/RunView.h"

// Keeps what a run sends to its view in public fields, so that a test can drive the run and then
// read back what a user would have seen. Captions and lamp colours are kept in the order they
// came, while the texts and the spread colour hold only the latest value. Nothing here is ever
// cleared, so an object used for two runs holds both.
class TRecordingRunView : public TRunView {
 public:
  void RepaintNow() override { ++Repaints; }
  void SetButtonCaption(TRunButton Button, const std::string& Caption) override
  {
    Captions[Button] = Caption;
    CaptionHistory.push_back(Caption);
  }
  void SetLampColour(TColour Colour) override { LampHistory.push_back(Colour); }
  void SetRuntimeText(const std::string& Text) override { RuntimeText = Text; }
  void SetSummaryText(TSummaryField Field, const std::string& Text) override { Summary[Field] = Text; }
  void SetMaxSpreadColour(std::optional<TColour> Colour) override { MaxSpreadColour = Colour; }

  // Empty until a first colour has been set, which a test can tell apart from any colour.
  std::optional<TColour> Lamp() const
  {
    return LampHistory.empty() ? std::nullopt : std::optional<TColour>(LampHistory.back());
  }

  int Repaints = 0;
  std::map<TRunButton, std::string> Captions;
  std::vector<std::string> CaptionHistory;
  std::vector<TColour> LampHistory;
  std::string RuntimeText;
  std::map<TSummaryField, std::string> Summary;
  std::optional<TColour> MaxSpreadColour;
};
