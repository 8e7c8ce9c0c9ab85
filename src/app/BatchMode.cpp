#include "app/BatchMode.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <string>

#include "candidates/CandidateRegistry.h"
#include "platform/Files.h"
#include "report/ReportModel.h"

bool IsSwitch(const QString& Parameter, QStringView Name)
{
  if (Parameter.isEmpty() || (Parameter[0] != u'-' && Parameter[0] != u'/')) return false;
  return QStringView(Parameter).mid(1).compare(Name, Qt::CaseInsensitive) == 0;
}

TBatchPlan PlanBatch(const QStringList& Parameters)
{
  const auto Given = [&Parameters](QStringView Name) {
    for (const QString& Parameter : Parameters)
      if (IsSwitch(Parameter, Name)) return true;
    return false;
  };
  TBatchPlan Plan;
  Plan.DeleteReportFiles = Given(u"C");
  if (Given(u"B"))
    Plan.Run = TBatchRun::BenchmarkAll;
  else if (Given(u"V"))
    Plan.Run = TBatchRun::ValidateAll;
  return Plan;
}

QStringList CommandLineParameters(int argc, char** argv)
{
  QStringList Parameters;
  for (int I = 1; I < argc; ++I) Parameters << QString::fromLocal8Bit(argv[I]);
  return Parameters;
}

bool NoDisplayGiven()
{
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void SelectPlatformForBatch(const TBatchPlan& Plan)
{
  if (Plan.Run != TBatchRun::None && NoDisplayGiven())
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

int RefuseWindowWithoutDisplay(const TBatchPlan& Plan, const TReportFileNames& Names, std::FILE* Errors)
{
  if (Plan.DeleteReportFiles) {
    DeleteFileIfExists(Names.Validation);
    DeleteFileIfExists(Names.Benchmark);
  }
  std::fputs("vemrix: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
             "-B (Benchmark All) and -V (Validate All) run without one\n",
             Errors);
  return 2;
}

bool IsHeadlessPlatform(const QString& PlatformName)
{
  return PlatformName == u"offscreen" || PlatformName == u"minimal";
}

namespace {

int CandidateCount(TPrecision Precision) { return FunctionSelection(Precision).Count(); }

// The position of the precision's chosen candidate in the walk of the all-candidates runs:
// every extended candidate first, then double, then single.
int WalkPosition(TPrecision Precision)
{
  int Position = FunctionSelection(Precision).Index() + 1;
  for (TPrecision Before : AllPrecisions) {
    if (Before == Precision) break;
    Position += CandidateCount(Before);
  }
  return Position;
}

int WalkLength()
{
  int Length = 0;
  for (TPrecision Precision : AllPrecisions) Length += CandidateCount(Precision);
  return Length;
}

std::string Field(const std::string& Line, int Index)
{
  size_t Start = 0;
  for (int I = 0; I < Index; ++I) {
    Start = Line.find('\t', Start);
    if (Start == std::string::npos) return {};
    ++Start;
  }
  return Line.substr(Start, Line.find('\t', Start) - Start);
}

}  // namespace

TBatchProgress::TBatchProgress(TReportModel& Report, std::FILE* Stream)
    : Report(Report), Stream(Stream), KnownLines(Report.Count())
{
  Report.AddObserver([this] { ReportChanged(); });
}

void TBatchProgress::ReportChanged()
{
  // Only an append makes the report longer, and it puts the new line last; the sorts that
  // follow it only exchange lines.
  const bool Appended = Report.Count() > KnownLines;
  KnownLines = Report.Count();
  if (!Appended) return;

  const std::string& Line = Report.Line(Report.Count() - 1);
  const std::string Name = Field(Line, 0);
  const std::string Precision = Field(Line, 1);
  for (TPrecision Candidate : AllPrecisions) {
    if (Precision != PrecisionWord(Candidate)) continue;
    std::fprintf(Stream, "[%d/%d] %s %s: %s\n", WalkPosition(Candidate), WalkLength(),
                 Name.c_str(), Precision.c_str(), Line.c_str());
    std::fflush(Stream);
    return;
  }
}
