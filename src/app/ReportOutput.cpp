#include "app/ReportOutput.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

std::optional<QString> TReportOutput::ChooseSaveFileName(QWidget* Parent, const QString& Directory,
                                                         const QString& ProposedName)
{
  // Qt's own dialog behaves the same on every desktop: one filter entry that also matches
  // upper-case extensions, overwrite confirmation, and no extension added to a typed name.
  QFileDialog Dialog(Parent);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
  Dialog.setDefaultSuffix(QString());
  Dialog.setDirectory(Directory);
  Dialog.selectFile(ProposedName);
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Dialog.selectedFiles().constFirst();
}

std::unique_ptr<QPrinter> TReportOutput::CurrentPrinter()
{
  const QPrinterInfo Default = QPrinterInfo::defaultPrinter();
  if (Default.isNull()) throw std::runtime_error("The report cannot be printed: no printer is installed.");
  return std::make_unique<QPrinter>(Default, QPrinter::HighResolution);
}
