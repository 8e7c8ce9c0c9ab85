// Where a saved or printed report goes. The file dialog and the printer sit behind this
// seam, so that tests can give a file name and print to a PDF file instead.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class QPrinter;
class QWidget;

class TReportOutput {
 public:
  virtual ~TReportOutput() = default;

  // Asks the user for the file to save the report to; nothing when the user cancels.
  virtual std::optional<QString> ChooseSaveFileName(QWidget* Parent, const QString& Directory,
                                                    const QString& ProposedName);

  // The current printer, ready for a job; raises an error that says so when there is none.
  virtual std::unique_ptr<QPrinter> CurrentPrinter();
};

// The document title of every printed report.
inline constexpr const char* PrintedReportTitle = "VeredevUroradBenchReport";
