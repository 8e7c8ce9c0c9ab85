#include "report/ReportFile.h"

#include <iomanip>
#include <locale>
#include <sstream>

std::vector<std::string> SplitLines(const std::string& Text)
{
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    const bool LastWithoutEnd = End == std::string::npos;
    if (LastWithoutEnd) End = Text.size();
    size_t LineEnd = End;
    if (!LastWithoutEnd && LineEnd > Start && Text[LineEnd - 1] == '\r') --LineEnd;
    Lines.push_back(Text.substr(Start, LineEnd - Start));
    Start = End + 1;
  }
  return Lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& Lines)
{
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  return Text;
}

namespace {

std::string FormatNow(const char* Format)
{
  const std::tm Local = LocalTimeNow();
  std::ostringstream Text;
  Text.imbue(UserLocale());
  Text << std::put_time(&Local, Format);
  return Text.str();
}

}  // namespace

std::string CurrentShortDate() { return FormatNow("%x"); }
std::string CurrentLongTime() { return FormatNow("%X"); }

void AppendReportSection(const std::string& FileName, const std::string& Header1, const std::string& Header2,
                         const TReportModel& Report, std::vector<std::string>& ReportFileLines, TFileSystemCalls& Calls)
{
  std::vector<std::string> Section = {Header1, Header2};
  const std::vector<std::string> Lines = Report.AllLines();
  Section.insert(Section.end(), Lines.begin(), Lines.end());
  Section.push_back("");

  // The old content is the one found under the file's lock, so that a section another run
  // wrote meanwhile is kept before this one.
  UpdateFile(
      FileName,
      [&](const std::optional<std::string>& Existing) {
        ReportFileLines = Existing ? SplitLines(*Existing) : std::vector<std::string>();
        ReportFileLines.insert(ReportFileLines.end(), Section.begin(), Section.end());
        // The old bytes are kept exactly as they are, whatever line ends they use; only a last
        // line without its line end gets one, so the new section starts on a line of its own.
        std::string Content = Existing.value_or("");
        if (!Content.empty() && Content.back() != '\n') Content += "\r\n";
        return Content + JoinLinesCrLf(Section);
      },
      Calls);
}
