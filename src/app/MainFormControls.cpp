/*
 * Builds the child widgets of the main window at fixed pixel places and returns plain pointers to
 * them in one struct. CreateMainFormControls makes each control through the small helpers above it
 * and ends with LayOutControls, which reads the places back from the finished widgets and gives
 * each an anchor. The widgets belong to their Qt parents, so the struct owns nothing and its
 * pointers last as long as the form does. Afterwards RunButton and SummaryField turn the enum
 * values that the runs use into these pointers.
 */
#include "app/MainFormControls.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

#include "app/DesignLayout.h"
#include "app/ReportChart.h"
#include "app/ReportView.h"
#include "app/SelectionRadioGroup.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "numeric/SelectionModel.h"

namespace {

// The desktop's icon theme comes first; Fallback is used where the theme has no icon of that name.
// Callers build the fallback in either case.
QIcon ThemeIcon(const char* Name, const QIcon& Fallback) { return QIcon::fromTheme(QLatin1String(Name), Fallback); }

// Labels take the size of their caption.
void CreateLabel(QWidget& Form, const char* Name, int Left, int Top, const char* Caption)
{
  auto* Label = new QLabel(QLatin1String(Caption), &Form);
  Label->setObjectName(QLatin1String(Name));
  Label->move(Left, Top);
  // Without a layout of its own a new label would keep Qt's default size and could cut or overlap
  // its neighbours. LayOutControls later takes this size as the drawn one.
  Label->adjustSize();
}

// Enter and Return click the button with the focus, as Space does; in a window that is no
// dialog no button is default, so without this they would do nothing.
class TKeyboardButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* Event) override
  {
    // The main Enter key arrives as Key_Return, the one on the number pad as Key_Enter.
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Number pad Enter carries KeypadModifier, which is masked out before the test, so both keys
    // count as unmodified. Ctrl+Enter keeps its modifier and goes to the base class.
    if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // click() does nothing on a disabled button, so the key obeys the same rule as the mouse.
      click();
      return;
    }
    QPushButton::keyPressEvent(Event);
  }
};

QPushButton* CreateButton(QWidget& Form, const char* Name, QRect Geometry, const QString& Caption)
{
  auto* Button = new TKeyboardButton(Caption, &Form);
  Button->setObjectName(QLatin1String(Name));
  Button->setGeometry(Geometry);
  // Enter is handled by keyPressEvent of the button with the focus; auto-default would add a
  // second way for the key to reach a button.
  Button->setAutoDefault(false);
  return Button;
}

// A button a run shows "Running" on, with the caption the run gives back.
QPushButton* CreateRunButton(QWidget& Form, TRunButton Run, const char* Name, QRect Geometry)
{
  // The same IdleCaption text also names the entry in the Run menu, as CreateMenus reads it back
  // from the button.
  return CreateButton(Form, Name, Geometry, QLatin1String(IdleCaption(Run)));
}

// Makes a read-only field in the colours of a tool tip. With the default ClickFocus the Tab key
// passes it by, while the mouse can still select and copy its text; StrongFocus puts it in the Tab
// order.
QLineEdit* CreateDisplayField(QWidget& Form, const char* Name, QRect Geometry, Qt::FocusPolicy Focus = Qt::ClickFocus)
{
  // A field starts with its name as design text, which the start-up empties.
  auto* Field = new QLineEdit(QLatin1String(Name), &Form);
  Field->setObjectName(QLatin1String(Name));
  Field->setGeometry(Geometry);
  Field->setReadOnly(true);
  Field->setFocusPolicy(Focus);
  // Background and text are both taken from the tool tip pair, so they stay readable together in a
  // dark theme too. The run view later replaces only Base, for the lamp and the spread field.
  QPalette Colours = Field->palette();
  Colours.setColor(QPalette::Base, Colours.color(QPalette::ToolTipBase));
  Colours.setColor(QPalette::Text, Colours.color(QPalette::ToolTipText));
  Field->setPalette(Colours);
  return Field;
}

// The three hidden edit boxes of the layout, which nothing uses but the start-up empties.
void CreateHiddenEdit(QWidget& Form, const char* Name, QRect Geometry)
{
  auto* Edit = new QLineEdit(QLatin1String(Name), &Form);
  Edit->setObjectName(QLatin1String(Name));
  Edit->setGeometry(Geometry);
  // An explicit hide() lasts: showing the form shows its other children but leaves this one
  // hidden.
  Edit->hide();
}

// Places a picture button inside the panel, so Left and the fixed top of 8 count from the panel's
// corner, not the form's.
QToolButton* CreateSpeedButton(QFrame* Panel, const char* Name, int Left, const QIcon& Icon, const QString& Hint)
{
  auto* Button = new QToolButton(Panel);
  Button->setObjectName(QLatin1String(Name));
  Button->setGeometry(Left, 8, 23, 22);
  Button->setAutoRaise(true);
  Button->setIcon(Icon);
  Button->setIconSize(QSize(16, 16));
  Button->setToolTip(Hint);
  // A click leaves the focus where it was, for instance in the report, and the Tab key skips the
  // button.
  Button->setFocusPolicy(Qt::NoFocus);
  return Button;
}

// The controls were created at their places in the drawing; the layout keeps them there at
// the smallest size and gives the report the extra room, the summary column on its right
// keeps to the right edge, the row below it to the bottom.
void LayOutControls(QWidget& Form, const TMainFormControls& C)
{
  // The report is drawn from x 312 with a width of 385 and so ends before 697; the summary column
  // starts at 704. A control placed at 704 or beyond therefore counts as part of that column.
  constexpr int RightOfReport = 704;
  auto* Layout = new TDesignLayout(&Form, DesignSize, DesignLineHeight);
  // Direct children only: the picture buttons move with their panel and the chart with its scroll
  // area, so they must not get a place of their own in this layout. Hidden children are found as
  // well.
  for (QWidget* Control : Form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The x position gives the first guess and the tests below override or extend it. Bench1Edit
    // at 704 follows the right edge, while ClearButton at 320 stays.
    unsigned Anchors = Control->x() >= RightOfReport ? TDesignLayout::FollowsRight : TDesignLayout::Stays;
    if (Control == C.ToolPanel) Anchors = TDesignLayout::GrowsWide;
    if (Control == C.ReportView || Control == C.ChartArea)
      Anchors = TDesignLayout::GrowsWide | TDesignLayout::GrowsTall;
    // The flag is added to the guess, not put in its place: CloseButton at x 736 follows both the
    // right and the bottom edge, ClearButton only the bottom.
    if (Control == C.ClearButton || Control == C.ValidateAllButton || Control == C.BenchmarkAllButton ||
        Control == C.CloseButton)
      Anchors |= TDesignLayout::FollowsBottom;
    Layout->AddControl(Control, Control->geometry(), Anchors);
  }
}

}  // namespace

// Finds the button of a run. The pointers are null until CreateMainFormControls has filled the
// struct, so callers must come after that.
QPushButton* TMainFormControls::RunButton(TRunButton Button) const
{
  switch (Button) {
    case TRunButton::ValidateExtended: return ValidateExtendedButton;
    case TRunButton::ValidateDouble: return ValidateDoubleButton;
    case TRunButton::ValidateSingle: return ValidateSingleButton;
    case TRunButton::ValidateAll: return ValidateAllButton;
    case TRunButton::BenchmarkExtended: return BenchmarkExtendedButton;
    case TRunButton::BenchmarkDouble: return BenchmarkDoubleButton;
    case TRunButton::BenchmarkSingle: return BenchmarkSingleButton;
    case TRunButton::BenchmarkAll: return BenchmarkAllButton;
    case TRunButton::BenchTest: return BenchTestButton;
  }
  // Reached only by a value outside the cases above. A new enumerator needs its case there, or its
  // run ends up here.
  throw std::logic_error("unknown run button");
}

// Works as RunButton does, for the fields a run writes its summary to.
QLineEdit* TMainFormControls::SummaryField(TSummaryField Field) const
{
  switch (Field) {
    case TSummaryField::Bench1: return Bench1Edit;
    case TSummaryField::Bench2: return Bench2Edit;
    case TSummaryField::MaxSpreadBenchPercentage: return MaxSpreadBenchPercentageEdit;
    case TSummaryField::FunctionName: return FunctionNameEdit;
    case TSummaryField::AlignMaxSpreadBenchPercentage: return AlignMaxSpreadBenchPercentageEdit;
    case TSummaryField::AlignFunctionName1: return AlignFunctionName1Edit;
    case TSummaryField::AlignFunctionName2: return AlignFunctionName2Edit;
  }
  throw std::logic_error("unknown summary field");
}

TMainFormControls CreateMainFormControls(QWidget& Form, TReportModel& Report)
{
  TMainFormControls C;
  const QStyle* Style = Form.style();
  C.ToolPanel = new QFrame(&Form);
  C.ToolPanel->setObjectName(QStringLiteral("Panel1"));
  C.ToolPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  C.ToolPanel->setGeometry(0, 0, DesignSize.width(), 41);
  C.SaveReportSpeedButton = CreateSpeedButton(
      C.ToolPanel, "SaveReportSpeedButton", 16,
      ThemeIcon("document-save", Style->standardIcon(QStyle::SP_DialogSaveButton)), QStringLiteral("Save the report"));
  // The fallback for this icon is a picture from the program's resources; the two other buttons
  // fall back on a standard icon of the style.
  C.PrintReportSpeedButton = CreateSpeedButton(C.ToolPanel, "PrintReportSpeedButton", 48,
                                               ThemeIcon("document-print", QIcon(QStringLiteral(":/icons/print.svg"))),
                                               QStringLiteral("Print the report"));
  C.AboutSpeedButton = CreateSpeedButton(C.ToolPanel, "AboutSpeedButton", 80,
                                         ThemeIcon("help-about", Style->standardIcon(QStyle::SP_MessageBoxInformation)),
                                         QStringLiteral("About"));

  // Each caption sits 16 pixels above its field: Label1 at 56 belongs to the field at 72, Label7
  // at 288 to the one at 304. Move them as pairs.
  CreateLabel(Form, "Label1", 16, 56, "Validation");
  CreateLabel(Form, "Label2", 16, 200, "Benchmark");
  CreateLabel(Form, "Label3", 704, 56, "Bench1");
  CreateLabel(Form, "Label4", 704, 104, "Bench2");
  CreateLabel(Form, "Label5", 704, 152, "Max Spread [%]");
  CreateLabel(Form, "Label6", 704, 200, "Function Name");
  CreateLabel(Form, "Label7", 704, 288, "Alignment Spread[%]");
  CreateLabel(Form, "Label8", 704, 328, "Function Name 1");
  CreateLabel(Form, "Label9", 704, 368, "Function Name 2");

  C.ValidationEdit = CreateDisplayField(Form, "ValidationEdit", {16, 72, 121, 21});
  C.ValidateExtendedButton =
      CreateRunButton(Form, TRunButton::ValidateExtended, "ValidateExtendedButton", {16, 104, 121, 25});
  C.ValidateDoubleButton =
      CreateRunButton(Form, TRunButton::ValidateDouble, "ValidateDoubleButton", {16, 136, 121, 25});
  C.ValidateSingleButton =
      CreateRunButton(Form, TRunButton::ValidateSingle, "ValidateSingleButton", {16, 168, 121, 25});
  C.RuntimeEdit = CreateDisplayField(Form, "RuntimeEdit", {16, 216, 121, 21});
  C.BenchmarkExtendedButton =
      CreateRunButton(Form, TRunButton::BenchmarkExtended, "BenchmarkExtendedButton", {16, 248, 121, 25});
  C.BenchmarkDoubleButton =
      CreateRunButton(Form, TRunButton::BenchmarkDouble, "BenchmarkDoubleButton", {16, 280, 121, 25});
  C.BenchmarkSingleButton =
      CreateRunButton(Form, TRunButton::BenchmarkSingle, "BenchmarkSingleButton", {16, 312, 121, 25});
  C.PrecisionGroup = new TSelectionRadioGroup("Set8087PrecisionRadioGroup", {8, 344, 137, 81},
                                              QStringLiteral("Set 8087 CW - Precision"), PrecisionSelection(), &Form);
  C.RoundingGroup = new TSelectionRadioGroup("SetRoundModeRadioGroup", {8, 432, 137, 105},
                                             QStringLiteral("Set Round Mode"), RoundingSelection(), &Form);

  C.ExtendedFunctionGroup =
      new TSelectionRadioGroup("ExtendedFunctionSelectionRadioGroup", {152, 56, 153, 161},
                               QStringLiteral("Extended Function Selection"), ExtendedFunctionSelection(), &Form);
  C.DoubleFunctionGroup =
      new TSelectionRadioGroup("DoubleFunctionSelectionRadioGroup", {152, 224, 153, 161},
                               QStringLiteral("Double Function Selection"), DoubleFunctionSelection(), &Form);
  C.SingleFunctionGroup =
      new TSelectionRadioGroup("SingleFunctionSelectionRadioGroup", {152, 392, 153, 161},
                               QStringLiteral("Single Function Selection"), SingleFunctionSelection(), &Form);

  // The three candidate lists read alike: in the font the longest of them can take.
  int LongestList = 0;
  // Two passes, because the longest list is known only when all three are counted. Lists of 9, 12
  // and 7 items give 12, and each of them is then told to choose its font for 12 rows.
  for (TSelectionRadioGroup* List : {C.ExtendedFunctionGroup, C.DoubleFunctionGroup, C.SingleFunctionGroup})
    LongestList = std::max(LongestList, List->Selection().Count());
  for (TSelectionRadioGroup* List : {C.ExtendedFunctionGroup, C.DoubleFunctionGroup, C.SingleFunctionGroup})
    List->SetFontRows(LongestList);

  C.ReportView = new TReportView(Report, &Form);
  C.ReportView->setGeometry(312, 56, 385, 465);
  C.ChartArea = new QScrollArea(&Form);
  C.ChartArea->setObjectName(QStringLiteral("ChartArea"));
  // The chart area covers exactly the report's rectangle, and LayOutControls gives both the same
  // anchors, so they keep matching when the window grows.
  C.ChartArea->setGeometry(C.ReportView->geometry());
  C.Chart = new TReportChart(C.ChartArea);
  // The chart is stretched to fill the area and scrolls only when the area is smaller than the
  // chart's minimum size.
  C.ChartArea->setWidgetResizable(true);
  C.ChartArea->setWidget(C.Chart);
  C.ChartArea->setFocusPolicy(Qt::ClickFocus);
  // Matches the tab bar, whose first tab is current from the start. Its change signal is connected
  // only later, so nothing else sets this first state.
  C.ChartArea->hide();
  C.ReportTabs = new QTabBar(&Form);
  C.ReportTabs->setObjectName(QStringLiteral("ReportTabs"));
  // The order counts: ShowReportTab and StepReportTab take index 1 for the chart.
  C.ReportTabs->addTab(QStringLiteral("Report"));
  C.ReportTabs->addTab(QStringLiteral("Chart"));
  C.ReportTabs->setDrawBase(false);
  C.ReportTabs->setFocusPolicy(Qt::ClickFocus);
  // The tabs reach from y 32 to 56 and the panel down to 41, so they overlap by 9 pixels. Being
  // created after the panel, they lie on top of it.
  C.ReportTabs->setGeometry(312, 32, 200, 24);  // on the report's top edge, over the panel's

  C.ClearButton = CreateButton(Form, "ClearButton", {320, 528, 75, 25}, QStringLiteral("Clear"));
  C.ValidateAllButton = CreateRunButton(Form, TRunButton::ValidateAll, "ValidateAllButton", {448, 528, 97, 41});
  C.BenchmarkAllButton = CreateRunButton(Form, TRunButton::BenchmarkAll, "BenchmarkAllButton", {592, 528, 97, 41});

  C.Bench1Edit = CreateDisplayField(Form, "Bench1Edit", {704, 72, 121, 21});
  C.Bench2Edit = CreateDisplayField(Form, "Bench2Edit", {704, 120, 121, 21});
  C.MaxSpreadBenchPercentageEdit = CreateDisplayField(Form, "MaxSpreadBenchPercentageEdit", {704, 168, 121, 21});
  C.FunctionNameEdit = CreateDisplayField(Form, "FunctionNameEdit", {704, 216, 121, 21});
  C.BenchTestButton = CreateRunButton(Form, TRunButton::BenchTest, "BenchTestButton", {728, 248, 75, 25});
  // The three alignment fields take StrongFocus, so unlike the other display fields they can be
  // reached with the Tab key.
  C.AlignMaxSpreadBenchPercentageEdit =
      CreateDisplayField(Form, "AlignMaxSpreadBenchPercentageEdit", {704, 304, 121, 21}, Qt::StrongFocus);
  C.AlignMaxSpreadBenchPercentageEdit->setToolTip(
      QStringLiteral("Spread due to differences in code alignment inclusive measurement errors"));
  C.AlignFunctionName1Edit = CreateDisplayField(Form, "AlignFunctionName1Edit", {704, 344, 121, 21}, Qt::StrongFocus);
  C.AlignFunctionName2Edit = CreateDisplayField(Form, "AlignFunctionName2Edit", {704, 384, 121, 21}, Qt::StrongFocus);
  C.CleanResultsButton = CreateButton(Form, "CleanResultsButton", {728, 424, 75, 25}, QStringLiteral("Clean Results"));
  C.CleanResultsButton->setToolTip(
      QStringLiteral("Removes multiple results from same function. Preserves the fastest result"));
  C.CloseButton = CreateButton(Form, "BitBtn1", {736, 536, 75, 25}, QStringLiteral("&Close"));
  C.CloseButton->setIcon(Style->standardIcon(QStyle::SP_DialogCloseButton));

  CreateHiddenEdit(Form, "Edit1", {24, 520, 121, 21});
  CreateHiddenEdit(Form, "Edit2", {8, 528, 121, 21});
  CreateHiddenEdit(Form, "Edit3", {24, 544, 121, 21});
  // Has to come last: it registers the children that exist now, with the geometry they have now. A
  // control created after it would get no anchor.
  LayOutControls(Form, C);
  return C;
}
