#include "app/MainUnit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>

#include <cstdlib>
#include <stdexcept>

#include "app/AboutUnit.h"
#include "app/BatchMode.h"
#include "app/ReportHeaderLines.h"
#include "benchmark/BenchData.h"
#include "benchmark/BenchmarkAll.h"
#include "benchmark/BenchmarkRuns.h"
#include "benchmark/ResultsTable.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"
#include "validation/ValidationRuns.h"

namespace {

const QString DesignCaption = QStringLiteral("Vemrix Benchmark & Validation Tool for Quorvane Version 2.0.0");

QString FromStd(const std::string& Text) { return QString::fromStdString(Text); }

QIcon ThemeIcon(const char* Name, const QIcon& Fallback)
{
  return QIcon::fromTheme(QLatin1String(Name), Fallback);
}

// An item of a long candidate list. Its rows are about ten pixels high, less than the
// font's line height and the style's indicator, so it draws a smaller indicator and places
// the name by its ink, capitals to underscore, instead of by the line height that would cut
// the underscores off.
class TCompactRadioItem : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

  // From the top of the capitals to the bottom of the underscore.
  static int InkHeight(const QFontMetrics& Metrics)
  {
    return Metrics.capHeight() + Metrics.boundingRect(QLatin1Char('_')).bottom() + 1;
  }

 protected:
  void paintEvent(QPaintEvent*) override
  {
    constexpr int IndicatorSide = 8, TextGap = 4;
    QStylePainter Painter(this);
    QStyleOptionButton Option;
    initStyleOption(&Option);
    Option.rect = QRect(0, (height() - IndicatorSide) / 2, IndicatorSide, IndicatorSide);
    Painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, Option);

    const int Baseline = (height() - InkHeight(fontMetrics())) / 2 + fontMetrics().capHeight();
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawText(IndicatorSide + TextGap, Baseline, text());
    if (hasFocus()) {
      QStyleOptionFocusRect Focus;
      Focus.initFrom(this);
      Focus.rect = QRect(IndicatorSide + TextGap - 1, 0, fontMetrics().horizontalAdvance(text()) + 2, height());
      Painter.drawPrimitive(QStyle::PE_FrameFocusRect, Focus);
    }
  }
};

}  // namespace

TMainFormSetup ProgramSetup(const QStringList& Parameters)
{
  TMainFormSetup Setup;
  Setup.Parameters = Parameters;
  Setup.ShowError = [](const QString& Message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), Message);
  };
  Setup.EndProgram = [](int ExitCode) { std::exit(ExitCode); };
  Setup.BenchmarkAll = BenchmarkAll;
  Setup.ValidateAll = ValidateAll;
  Setup.Output = std::make_shared<TReportOutput>();
  return Setup;
}

void ApplyProgramLook()
{
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont Font(QStringLiteral("DejaVu Sans Condensed"));
  Font.setPixelSize(11);
  QApplication::setFont(Font);
}

TMainForm::TMainForm(TMainFormSetup GivenSetup, QWidget* Parent)
    : QWidget(Parent),
      Setup(std::move(GivenSetup)),
      Context{ReportModel, *this, FileLines, {}, {}, {}}
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(DesignCaption);
  setWindowIcon(ProgramIcon());
  resize(838, 576);
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());

  CreateControls();
  ConnectHandlers();
  FormCreate();
  AboutForm = new TAboutForm(this);
}

// ---- Controls -----------------------------------------------------------------------------

QLabel* TMainForm::CreateLabel(const char* Name, int Left, int Top, const char* Caption)
{
  auto* Label = new QLabel(QLatin1String(Caption), this);
  Label->setObjectName(QLatin1String(Name));
  Label->move(Left, Top);
  Label->adjustSize();  // labels take the size of their caption
  return Label;
}

QPushButton* TMainForm::CreateButton(const char* Name, QRect Geometry, const QString& Caption)
{
  auto* Button = new QPushButton(Caption, this);
  Button->setObjectName(QLatin1String(Name));
  Button->setGeometry(Geometry);
  Button->setAutoDefault(false);
  return Button;
}

QLineEdit* TMainForm::CreateDisplayField(const char* Name, QRect Geometry, Qt::FocusPolicy Focus)
{
  // A field starts with its name as design text, which the start-up empties.
  auto* Field = new QLineEdit(QLatin1String(Name), this);
  Field->setObjectName(QLatin1String(Name));
  Field->setGeometry(Geometry);
  Field->setReadOnly(true);
  Field->setFocusPolicy(Focus);
  QPalette Colours = Field->palette();
  Colours.setColor(QPalette::Base, Colours.color(QPalette::ToolTipBase));
  Colours.setColor(QPalette::Text, Colours.color(QPalette::ToolTipText));
  Field->setPalette(Colours);
  return Field;
}

QLineEdit* TMainForm::CreateHiddenEdit(const char* Name, QRect Geometry)
{
  auto* Edit = new QLineEdit(QLatin1String(Name), this);
  Edit->setObjectName(QLatin1String(Name));
  Edit->setGeometry(Geometry);
  Edit->hide();
  return Edit;
}

QGroupBox* TMainForm::CreateRadioGroup(const char* Name, QRect Geometry, const QString& Caption,
                                       TSelectionModel& Selection)
{
  auto* Group = new QGroupBox(Caption, this);
  Group->setObjectName(QLatin1String(Name));
  Group->setGeometry(Geometry);
  auto* Buttons = new QButtonGroup(Group);
  Buttons->setObjectName(QLatin1String(Name) + QLatin1String("Buttons"));

  // The items share the group's height evenly below its caption, as a radio group lays
  // them out.
  // Below the caption, inside the frame.
  const int CaptionHeight = Group->fontMetrics().height() + 5;
  const QRect Items(2, CaptionHeight, Geometry.width() - 4, Geometry.height() - CaptionHeight - 3);
  const double Pitch = double(Items.height()) / Selection.Count();
  const int ButtonHeight = std::min(int(Pitch), 17);
  // Fourteen items get ten pixels each, so long lists take a smaller font and place it by
  // its ink.
  constexpr double CompactPitch = 14;
  const bool Compact = Pitch < CompactPitch;
  QFont ItemFont = font();
  for (int Pixels = ItemFont.pixelSize(); Compact && Pixels > 7; --Pixels) {
    ItemFont.setPixelSize(Pixels);
    if (TCompactRadioItem::InkHeight(QFontMetrics(ItemFont)) < ButtonHeight) break;  // a pixel apart
  }
  for (int Index = 0; Index < Selection.Count(); ++Index) {
    const QString Text = FromStd(Selection.Items()[Index]);
    QRadioButton* Button = Compact ? new TCompactRadioItem(Text, Group) : new QRadioButton(Text, Group);
    Button->setObjectName(QStringLiteral("%1Item%2").arg(QLatin1String(Name)).arg(Index));
    const int Top = Items.top() + int(Index * Pitch + (Pitch - ButtonHeight) / 2);
    Button->setGeometry(Items.left() + 4, Top, Items.width() - 6, ButtonHeight);
    if (Compact) Button->setFont(ItemFont);
    Buttons->addButton(Button, Index);
  }
  if (QAbstractButton* Chosen = Buttons->button(Selection.Index())) Chosen->setChecked(true);

  connect(Buttons, &QButtonGroup::idClicked, this,
          [this, &Selection](int Index) { Guarded([&] { Selection.Choose(Index); }); });
  // The selections outlive any window, so the group is reached only while it exists.
  Selection.AddObserver([Guard = QPointer<QButtonGroup>(Buttons)](int Index) {
    if (!Guard) return;
    const QSignalBlocker Quiet(Guard);
    if (QAbstractButton* Chosen = Guard->button(Index)) {
      Chosen->setChecked(true);
    } else if (QAbstractButton* Checked = Guard->checkedButton()) {
      Guard->setExclusive(false);
      Checked->setChecked(false);
      Guard->setExclusive(true);
    }
  });
  return Group;
}

QToolButton* TMainForm::CreateSpeedButton(const char* Name, int Left, const QIcon& Icon,
                                          const QString& Hint)
{
  auto* Button = new QToolButton(Panel1);
  Button->setObjectName(QLatin1String(Name));
  Button->setGeometry(Left, 8, 23, 22);
  Button->setAutoRaise(true);
  Button->setIcon(Icon);
  Button->setIconSize(QSize(16, 16));
  Button->setToolTip(Hint);
  Button->setFocusPolicy(Qt::NoFocus);
  return Button;
}

void TMainForm::CreateControls()
{
  // Created in the order the Tab key visits them.
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  static_cast<QFrame*>(Panel1)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(0, 0, width(), 41);
  SaveReportSpeedButton = CreateSpeedButton(
      "SaveReportSpeedButton", 16, ThemeIcon("document-save", style()->standardIcon(QStyle::SP_DialogSaveButton)),
      QStringLiteral("Save the report"));
  PrintReportSpeedButton = CreateSpeedButton(
      "PrintReportSpeedButton", 48, ThemeIcon("document-print", QIcon(QStringLiteral(":/icons/print.svg"))),
      QStringLiteral("Print the report"));
  AboutSpeedButton = CreateSpeedButton(
      "AboutSpeedButton", 80, ThemeIcon("help-about", style()->standardIcon(QStyle::SP_MessageBoxInformation)),
      QStringLiteral("About"));

  CreateLabel("Label1", 16, 56, "Validation");
  CreateLabel("Label2", 16, 200, "Benchmark");
  CreateLabel("Label3", 704, 56, "Bench1");
  CreateLabel("Label4", 704, 104, "Bench2");
  CreateLabel("Label5", 704, 152, "Max Spread [%]");
  CreateLabel("Label6", 704, 200, "Function Name");
  CreateLabel("Label7", 704, 288, "Alignment Spread[%]");
  CreateLabel("Label8", 704, 328, "Function Name 1");
  CreateLabel("Label9", 704, 368, "Function Name 2");

  ValidationEdit = CreateDisplayField("ValidationEdit", {16, 72, 121, 21});
  ValidateExtendedButton = CreateButton("ValidateExtendedButton", {16, 104, 121, 25}, QStringLiteral("Validate Extended"));
  ValidateDoubleButton = CreateButton("ValidateDoubleButton", {16, 136, 121, 25}, QStringLiteral("Validate Double"));
  ValidateSingleButton = CreateButton("ValidateSingleButton", {16, 168, 121, 25}, QStringLiteral("Validate Single"));
  RuntimeEdit = CreateDisplayField("RuntimeEdit", {16, 216, 121, 21});
  BenchmarkExtendedButton = CreateButton("BenchmarkExtendedButton", {16, 248, 121, 25}, QStringLiteral("Benchmark Extended"));
  BenchmarkDoubleButton = CreateButton("BenchmarkDoubleButton", {16, 280, 121, 25}, QStringLiteral("Benchmark Double"));
  BenchmarkSingleButton = CreateButton("BenchmarkSingleButton", {16, 312, 121, 25}, QStringLiteral("Benchmark Single"));
  CreateRadioGroup("Set8087PrecisionRadioGroup", {8, 344, 137, 81}, QStringLiteral("Set 8087 CW - Precision"),
                   PrecisionSelection());
  CreateRadioGroup("SetRoundModeRadioGroup", {8, 432, 137, 105}, QStringLiteral("Set Round Mode"),
                   RoundingSelection());

  CreateRadioGroup("ExtendedFunctionSelectionRadioGroup", {152, 56, 153, 161},
                   QStringLiteral("Extended Function Selection"), ExtendedFunctionSelection());
  CreateRadioGroup("DoubleFunctionSelectionRadioGroup", {152, 224, 153, 161},
                   QStringLiteral("Double Function Selection"), DoubleFunctionSelection());
  CreateRadioGroup("SingleFunctionSelectionRadioGroup", {152, 392, 153, 161},
                   QStringLiteral("Single Function Selection"), SingleFunctionSelection());

  ReportRichEdit = new QTextEdit(this);
  ReportRichEdit->setObjectName(QStringLiteral("ReportRichEdit"));
  ReportRichEdit->setGeometry(312, 56, 385, 465);
  ReportRichEdit->setReadOnly(true);
  ReportRichEdit->setAcceptRichText(false);
  ReportRichEdit->setLineWrapMode(QTextEdit::NoWrap);
  ReportRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ReportRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ReportRichEdit->setFocusPolicy(Qt::ClickFocus);
  QPalette ReportColours = ReportRichEdit->palette();
  ReportColours.setColor(QPalette::Base, ReportColours.color(QPalette::ToolTipBase));
  ReportColours.setColor(QPalette::Text, ReportColours.color(QPalette::ToolTipText));
  ReportRichEdit->setPalette(ReportColours);
  ReportRichEdit->setPlainText(QStringLiteral("ReportRichEdit"));  // design text, emptied at start-up

  ClearButton = CreateButton("ClearButton", {320, 528, 75, 25}, QStringLiteral("Clear"));
  ValidateAllButton = CreateButton("ValidateAllButton", {448, 528, 97, 41}, QStringLiteral("Validate All"));
  BenchmarkAllButton = CreateButton("BenchmarkAllButton", {592, 528, 97, 41}, QStringLiteral("Benchmark All"));

  Bench1Edit = CreateDisplayField("Bench1Edit", {704, 72, 121, 21});
  Bench2Edit = CreateDisplayField("Bench2Edit", {704, 120, 121, 21});
  MaxSpreadBenchPercentageEdit = CreateDisplayField("MaxSpreadBenchPercentageEdit", {704, 168, 121, 21});
  FunctionNameEdit = CreateDisplayField("FunctionNameEdit", {704, 216, 121, 21});
  BenchTestButton = CreateButton("BenchTestButton", {728, 248, 75, 25}, QStringLiteral("Bench Test"));
  AlignMaxSpreadBenchPercentageEdit =
      CreateDisplayField("AlignMaxSpreadBenchPercentageEdit", {704, 304, 121, 21}, Qt::StrongFocus);
  AlignMaxSpreadBenchPercentageEdit->setToolTip(
      QStringLiteral("Spread due to differences in code alignment inclusive measurement errors"));
  AlignFunctionName1Edit = CreateDisplayField("AlignFunctionName1Edit", {704, 344, 121, 21}, Qt::StrongFocus);
  AlignFunctionName2Edit = CreateDisplayField("AlignFunctionName2Edit", {704, 384, 121, 21}, Qt::StrongFocus);
  CleanResultsButton = CreateButton("CleanResultsButton", {728, 424, 75, 25}, QStringLiteral("Clean Results"));
  CleanResultsButton->setToolTip(
      QStringLiteral("Removes multiple results from same function. Preserves the fastest result"));
  BitBtn1 = CreateButton("BitBtn1", {736, 536, 75, 25}, QStringLiteral("&Close"));
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  CreateHiddenEdit("Edit1", {24, 520, 121, 21});
  CreateHiddenEdit("Edit2", {8, 528, 121, 21});
  CreateHiddenEdit("Edit3", {24, 544, 121, 21});
}

void TMainForm::ConnectHandlers()
{
  connect(ValidateExtendedButton, &QPushButton::clicked, this, &TMainForm::ValidateExtendedButtonClick);
  connect(ValidateDoubleButton, &QPushButton::clicked, this, &TMainForm::ValidateDoubleButtonClick);
  connect(ValidateSingleButton, &QPushButton::clicked, this, &TMainForm::ValidateSingleButtonClick);
  connect(ValidateAllButton, &QPushButton::clicked, this, &TMainForm::ValidateAllButtonClick);
  connect(BenchmarkExtendedButton, &QPushButton::clicked, this, &TMainForm::BenchmarkExtendedButtonClick);
  connect(BenchmarkDoubleButton, &QPushButton::clicked, this, &TMainForm::BenchmarkDoubleButtonClick);
  connect(BenchmarkSingleButton, &QPushButton::clicked, this, &TMainForm::BenchmarkSingleButtonClick);
  connect(BenchmarkAllButton, &QPushButton::clicked, this, &TMainForm::BenchmarkAllButtonClick);
  connect(BenchTestButton, &QPushButton::clicked, this, &TMainForm::BenchTestButtonClick);
  connect(CleanResultsButton, &QPushButton::clicked, this, &TMainForm::CleanResultsButtonClick);
  connect(ClearButton, &QPushButton::clicked, this, &TMainForm::ClearButtonClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  connect(SaveReportSpeedButton, &QToolButton::clicked, this, &TMainForm::SaveReportSpeedButtonClick);
  connect(PrintReportSpeedButton, &QToolButton::clicked, this, &TMainForm::PrintReportSpeedButtonClick);
  connect(AboutSpeedButton, &QToolButton::clicked, this, &TMainForm::AboutSpeedButtonClick);
  MaxSpreadBenchPercentageEdit->installEventFilter(this);
  ReportModel.AddObserver([this] { ReportChanged(); });
}

// ---- Start-up -----------------------------------------------------------------------------

void TMainForm::FormCreate()
{
  // The monotonic counter has a fixed frequency; one that cannot be read leaves nothing to
  // time runs with.
  int64_t Ticks;
  if (!Setup.Counter->Read(Ticks)) throw std::runtime_error("QueryPerformanceFrequency failed");
  CounterFrequency = PerformanceCounterFrequency;
  BenchTimings = {};
  DetectSseSupport();
  ReportModel.Clear();
  ShowReport();
  ClearAllEdits();
  SetReportTabStops();
  SelectExtendedFunction();
  SelectDoubleFunction();
  SelectSingleFunction();
  InitBenchData();

  setWindowTitle(QStringLiteral("%1   (%2 with %3) (%4 : %5)")
                     .arg(windowTitle(), FromStd(GetCompilerName()), FromStd(GetCompilerSettings()),
                          FromStd(std::string(BenchTargetNames[BenchTarget])),
                          FromStd(GetVendorFeatureText())));

  const std::string CpuFileTag = GetCpuFileTag();
  const TReportFileNames FileNames = GetReportFileNames(CpuFileTag);
  Context.ValidationFileName = FileNames.Validation;
  Context.BenchmarkFileName = FileNames.Benchmark;
  ResultsName = FileNames.Results;
  Context.HeaderLines = ReportHeaderLines;
  if (Setup.Sleep) Context.Sleep = Setup.Sleep;
  FileLines.clear();

  if (!Setup.Parameters.isEmpty()) QCoreApplication::postEvent(this, new QEvent(WM_RUN_BATCH));
}

void TMainForm::ClearAllEdits()
{
  for (QLineEdit* Edit : findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) Edit->clear();
}

void TMainForm::SetReportTabStops()
{
  // Tab stops belong to the paragraphs: every paragraph the report shows gets them.
  constexpr double TabStopPoints[] = {100, 150, 175, 210, 245};
  const double PixelsPerPoint = ReportRichEdit->logicalDpiX() / 72.0;
  QList<QTextOption::Tab> Stops;
  Stops.reserve(std::size(TabStopPoints));
  for (double Points : TabStopPoints) Stops.append(QTextOption::Tab(Points * PixelsPerPoint, QTextOption::LeftTab));
  ReportParagraphs.setTabPositions(Stops);
  // Past the fifth stop, tabs every half inch, as in a rich-edit control.
  constexpr double DefaultTabPoints = 36;
  QTextOption Option = ReportRichEdit->document()->defaultTextOption();
  Option.setTabStopDistance(DefaultTabPoints * PixelsPerPoint);
  ReportRichEdit->document()->setDefaultTextOption(Option);
  ApplyReportParagraphs();
}

void TMainForm::ApplyReportParagraphs()
{
  QTextCursor All(ReportRichEdit->document());
  All.select(QTextCursor::Document);
  All.mergeBlockFormat(ReportParagraphs);
}

// ---- Run view -----------------------------------------------------------------------------

void TMainForm::RepaintNow()
{
  ShowReport();
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QPushButton* TMainForm::ButtonOf(TRunButton Button) const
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
  throw std::logic_error("unknown run button");
}

QLineEdit* TMainForm::FieldOf(TSummaryField Field) const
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

void TMainForm::SetButtonCaption(TRunButton Button, const std::string& Caption)
{
  ButtonOf(Button)->setText(FromStd(Caption));
}

void TMainForm::SetBackground(QLineEdit* Field, const QColor& Colour)
{
  QPalette Colours = Field->palette();
  Colours.setColor(QPalette::Base, Colour);
  Field->setPalette(Colours);
}

void TMainForm::SetLampColour(TColour Colour)
{
  SetBackground(ValidationEdit, QColor(Colour.Red, Colour.Green, Colour.Blue));
}

void TMainForm::SetRuntimeText(const std::string& Text) { ShowText(RuntimeEdit, Text); }

void TMainForm::SetSummaryText(TSummaryField Field, const std::string& Text)
{
  ShowText(FieldOf(Field), Text);
}

void TMainForm::ShowText(QLineEdit* Field, const std::string& Text)
{
  Field->setText(FromStd(Text));
  Field->setCursorPosition(0);  // a name longer than the field shows its beginning
}

void TMainForm::SetMaxSpreadColour(std::optional<TColour> Colour)
{
  SetBackground(MaxSpreadBenchPercentageEdit,
                Colour ? QColor(Colour->Red, Colour->Green, Colour->Blue)
                       : palette().color(QPalette::ToolTipBase));
}

// ---- Report control -----------------------------------------------------------------------

void TMainForm::ReportChanged()
{
  // The sorts change the report line by line; the control shows it when the window paints
  // next or the handler returns, not after every exchange.
  if (ReportStale) return;
  ReportStale = true;
  QMetaObject::invokeMethod(this, &TMainForm::ShowReport, Qt::QueuedConnection);
}

void TMainForm::ShowReport()
{
  if (!ReportStale) return;
  ReportStale = false;
  QStringList Lines;
  Lines.reserve(ReportModel.Count());
  for (const std::string& Line : ReportModel.AllLines()) Lines << FromStd(Line);
  ReportRichEdit->setPlainText(Lines.join(u'\n'));
  ApplyReportParagraphs();
  // The newest lines in sight, from their first column.
  ReportRichEdit->moveCursor(QTextCursor::End);
  ReportRichEdit->moveCursor(QTextCursor::StartOfLine);
  ReportRichEdit->ensureCursorVisible();
}

// ---- Handlers -----------------------------------------------------------------------------

void TMainForm::Guarded(const std::function<void()>& Work)
{
  try {
    Work();
    ShowReport();
    return;
  } catch (const std::exception& Error) {
    ++ErrorsShown;
    ShowReport();
    Setup.ShowError(QString::fromLocal8Bit(Error.what()));
  } catch (...) {
    ++ErrorsShown;
    ShowReport();
    Setup.ShowError(QStringLiteral("Unknown error"));
  }
}

void TMainForm::ValidateExtendedButtonClick() { Guarded([this] { ValidateExtended(Context); }); }
void TMainForm::ValidateDoubleButtonClick() { Guarded([this] { ValidateDouble(Context); }); }
void TMainForm::ValidateSingleButtonClick() { Guarded([this] { ValidateSingle(Context); }); }
void TMainForm::ValidateAllButtonClick() { Guarded([this] { Setup.ValidateAll(Context); }); }

void TMainForm::BenchmarkExtendedButtonClick()
{
  Guarded([this] { BenchmarkButtonClick(TPrecision::Extended, Context); });
}
void TMainForm::BenchmarkDoubleButtonClick()
{
  Guarded([this] { BenchmarkButtonClick(TPrecision::Double, Context); });
}
void TMainForm::BenchmarkSingleButtonClick()
{
  Guarded([this] { BenchmarkButtonClick(TPrecision::Single, Context); });
}

void TMainForm::BenchmarkAllButtonClick()
{
  // Started by its button (a user's click or batch mode's) the run writes its file section.
  const bool ByButton = sender() != nullptr;
  Guarded([this, ByButton] { Setup.BenchmarkAll(Context, ByButton); });
}

void TMainForm::BenchTestButtonClick() { Guarded([this] { BenchTest(Context); }); }
void TMainForm::CleanResultsButtonClick() { Guarded([this] { CleanResults(ReportModel, *this); }); }

void TMainForm::ClearButtonClick()
{
  ReportModel.Clear();
  Bench1Edit->clear();
  Bench2Edit->clear();
  MaxSpreadBenchPercentageEdit->clear();
  FunctionNameEdit->clear();
  SetMaxSpreadColour(std::nullopt);
  ShowReport();
}

void TMainForm::MaxSpreadBenchPercentageEditClick()
{
  MaxSpreadBenchPercentageEdit->selectAll();
  MaxSpreadBenchPercentageEdit->copy();
}

void TMainForm::SaveReportSpeedButtonClick()
{
  Guarded([this] {
    const std::optional<QString> FileName = Setup.Output->ChooseSaveFileName(
        this, QString::fromLocal8Bit(ExecutableDirectory()), QString::fromLocal8Bit(ResultsName));
    if (!FileName) return;
    ReplaceFile(QFile::encodeName(*FileName).toStdString(), JoinLinesCrLf(ReportModel.AllLines()));
  });
}

void TMainForm::PrintReportSpeedButtonClick()
{
  Guarded([this] {
    const std::unique_ptr<QPrinter> Printer = Setup.Output->CurrentPrinter();
    Printer->setDocName(QLatin1String(PrintedReportTitle));
    ShowReport();
    ReportRichEdit->print(Printer.get());
    if (Printer->printerState() == QPrinter::Error)
      throw std::runtime_error("The report could not be printed.");
  });
}

void TMainForm::AboutSpeedButtonClick() { AboutForm->exec(); }

void TMainForm::FormClose() { RestoreBenchData(); }

void TMainForm::WMRunBatch()
{
  const TBatchPlan Plan = PlanBatch(Setup.Parameters);
  if (Plan.DeleteReportFiles) {
    DeleteFileIfExists(Context.ValidationFileName);
    DeleteFileIfExists(Context.BenchmarkFileName);
  }
  QPushButton* Run = Plan.Run == TBatchRun::BenchmarkAll  ? BenchmarkAllButton
                     : Plan.Run == TBatchRun::ValidateAll ? ValidateAllButton
                                                          : nullptr;
  if (!Run) return;

  show();
  // The window paints completely while no user input can start anything.
  setEnabled(false);
  QCoreApplication::processEvents();
  setEnabled(true);

  const int ErrorsBefore = ErrorsShown;
  Run->click();
  // A run that could not write its report leaves the window open, as an interactive run does.
  if (ErrorsShown == ErrorsBefore) Setup.EndProgram(0);
}

// ---- Window events ------------------------------------------------------------------------

bool TMainForm::event(QEvent* Event)
{
  if (Event->type() != WM_RUN_BATCH) return QWidget::event(Event);
  Guarded([this] { WMRunBatch(); });
  return true;
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == MaxSpreadBenchPercentageEdit && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
    MaxSpreadBenchPercentageEditClick();
  return QWidget::eventFilter(Watched, Event);
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  FormClose();
  Event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* Event)
{
  Panel1->setGeometry(0, 0, width(), 41);  // the panel is aligned to the top
  QWidget::resizeEvent(Event);
}
