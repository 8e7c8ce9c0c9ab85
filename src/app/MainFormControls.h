// The controls of the main window with their places, captions and hints. C++ names say each
// control's role; the objectNames keep the names that the layout was given and that tests
// find the controls by ("BitBtn1", "Panel1", "ReportRichEdit", ...).
#pragma once

#include <array>

#include "report/RunView.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TReportModel;
class TReportView;
class TSelectionRadioGroup;

struct TMainFormControls {
  QFrame* ToolPanel = nullptr;  // aligned to the top, holds the three picture buttons
  QToolButton* SaveReportSpeedButton = nullptr;
  QToolButton* PrintReportSpeedButton = nullptr;
  QToolButton* AboutSpeedButton = nullptr;

  QLineEdit* ValidationEdit = nullptr;  // the validation lamp
  QPushButton* ValidateExtendedButton = nullptr;
  QPushButton* ValidateDoubleButton = nullptr;
  QPushButton* ValidateSingleButton = nullptr;
  QLineEdit* RuntimeEdit = nullptr;
  QPushButton* BenchmarkExtendedButton = nullptr;
  QPushButton* BenchmarkDoubleButton = nullptr;
  QPushButton* BenchmarkSingleButton = nullptr;
  TSelectionRadioGroup* PrecisionGroup = nullptr;
  TSelectionRadioGroup* RoundingGroup = nullptr;
  TSelectionRadioGroup* ExtendedFunctionGroup = nullptr;
  TSelectionRadioGroup* DoubleFunctionGroup = nullptr;
  TSelectionRadioGroup* SingleFunctionGroup = nullptr;

  TReportView* ReportView = nullptr;
  QPushButton* ClearButton = nullptr;
  QPushButton* ValidateAllButton = nullptr;
  QPushButton* BenchmarkAllButton = nullptr;

  QLineEdit* Bench1Edit = nullptr;
  QLineEdit* Bench2Edit = nullptr;
  QLineEdit* MaxSpreadBenchPercentageEdit = nullptr;
  QLineEdit* FunctionNameEdit = nullptr;
  QPushButton* BenchTestButton = nullptr;
  QLineEdit* AlignMaxSpreadBenchPercentageEdit = nullptr;
  QLineEdit* AlignFunctionName1Edit = nullptr;
  QLineEdit* AlignFunctionName2Edit = nullptr;
  QPushButton* CleanResultsButton = nullptr;
  QPushButton* CloseButton = nullptr;

  QPushButton* RunButton(TRunButton Button) const;
  QLineEdit* SummaryField(TSummaryField Field) const;
  std::array<TSelectionRadioGroup*, 5> SelectionGroups() const
  {
    return {PrecisionGroup, RoundingGroup, ExtendedFunctionGroup, DoubleFunctionGroup, SingleFunctionGroup};
  }
};

// Creates every control on Form, in the order the Tab key visits them; the report control
// shows Report. The run buttons carry the idle captions the runs restore.
TMainFormControls CreateMainFormControls(QWidget& Form, TReportModel& Report);
