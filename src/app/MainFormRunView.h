// What the runs show, as the main window's controls present it.
#pragma once

#include "report/RunView.h"

class QColor;
class QLineEdit;
class QWidget;
struct TMainFormControls;

class TMainFormRunView final : public TRunView {
 public:
  // The controls are read when a run shows something, so they may be created later.
  TMainFormRunView(QWidget& Window, const TMainFormControls& Controls);

  void RepaintNow() override;
  void SetButtonCaption(TRunButton Button, const std::string& Caption) override;
  void SetLampColour(TColour Colour) override;
  void SetRuntimeText(const std::string& Text) override;
  void SetSummaryText(TSummaryField Field, const std::string& Text) override;
  void SetMaxSpreadColour(std::optional<TColour> Colour) override;

 private:
  static void SetBackground(QLineEdit* Field, const QColor& Colour);
  static void ShowText(QLineEdit* Field, const std::string& Text);

  QWidget& Window;
  const TMainFormControls& Controls;
};
