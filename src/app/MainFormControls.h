// The controls of the main window with their places, captions and hints. C++ names say each
// control's role; the objectNames keep the names that the layout was given and that tests
// find the controls by ("BitBtn1", "Panel1", "ReportRichEdit", ...).
#pragma once

#include <QSize>

#include <array>

#include "report/RunView.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;
class QWidget;
class TReportChart;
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
  // Tabs "Report" and "Chart" on the report's top edge; the chart takes the report's place.
  QTabBar* ReportTabs = nullptr;
  QScrollArea* ChartArea = nullptr;
  TReportChart* Chart = nullptr;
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

// The client area the window was drawn for, in a font whose lines are 13 pixels high.
inline constexpr QSize DesignSize{838, 576};
inline constexpr int DesignLineHeight = 13;

// Creates every control on Form, in the order the Tab key visits them; the report control
// shows Report. The run buttons carry the idle captions the runs restore. A layout keeps the
// controls at their drawn places and lets the report take the room beyond DesignSize.
TMainFormControls CreateMainFormControls(QWidget& Form, TReportModel& Report);
