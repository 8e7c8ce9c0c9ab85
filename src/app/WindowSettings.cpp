/*
 * Keeps the window's settings in an INI file through QSettings, which exists only while the file's
 * place passes a check. The constructor makes that check before opening, and Write repeats it
 * before each save. A failed check drops the store for good; from then on reads yield invalid
 * values and writes do nothing, so callers need no error handling of their own.
 */
#include "app/WindowSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include "numeric/SelectionModel.h"
#include "platform/Files.h"

namespace {

// One key per selection, in the order the window lists its groups.
constexpr const char* SelectionKeys[] = {"Selections/Precision", "Selections/Rounding", "Selections/Extended",
                                         "Selections/Double", "Selections/Single"};

}  // namespace

TWindowSettings::TWindowSettings(std::FILE* Errors)
    : FileName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Vemrix/vemrix.conf")),
      Errors(Errors)
{
  // Looked at before QSettings opens it, since it would wait for ever on a FIFO.
  if (PlaceIsUsable()) Store.emplace(FileName, QSettings::IniFormat);
}

bool TWindowSettings::PlaceIsUsable()
{
  // The check reports by exception, turned here into one line on Errors and a false result.
  try {
    CheckRegularFileOrNothing(QFile::encodeName(FileName).toStdString());
    return true;
  } catch (const TFileError& Error) {
    std::fprintf(Errors, "vemrix: %s; the window keeps its default settings and saves none\n", Error.what());
    Store.reset();
    return false;
  }
}

QVariant TWindowSettings::Value(const QString& Key) const { return Store ? Store->value(Key) : QVariant(); }

void TWindowSettings::Write(const std::vector<std::pair<QString, QVariant>>& Values)
{
  // The store is tested first, so once it is gone the place is not checked again and the message
  // is not repeated.
  if (!Store || !PlaceIsUsable()) return;
  for (const auto& [Key, Value] : Values) Store->setValue(Key, Value);
  Store->sync();
}

// Selections must come in the order of SelectionKeys, here and in SaveSelections, since the two
// are paired by index.
void TWindowSettings::RestoreSelections(const std::array<TSelectionModel*, 5>& Selections)
{
  for (size_t Index = 0; Index < Selections.size(); ++Index) {
    const std::string Item = Value(QLatin1String(SelectionKeys[Index])).toString().toStdString();
    const std::vector<std::string>& Items = Selections[Index]->Items();
    const auto Found = std::find(Items.begin(), Items.end(), Item);
    // The position found becomes the index: a stored text equal to the third item chooses 2. A
    // missing key gives an empty text, which is looked up like any other; without a match the
    // selection is left as it is.
    if (Found != Items.end()) Selections[Index]->Choose(int(Found - Items.begin()));
  }
}

void TWindowSettings::SaveSelections(const std::array<TSelectionModel*, 5>& Selections)
{
  std::vector<std::pair<QString, QVariant>> Values;
  for (size_t Index = 0; Index < Selections.size(); ++Index)
    Values.emplace_back(QLatin1String(SelectionKeys[Index]), QString::fromStdString(Selections[Index]->SelectedText()));
  // All five go in one call, so they share one check of the place and one sync.
  Write(Values);
}

QByteArray TWindowSettings::Geometry() const { return Value(QStringLiteral("Window/Geometry")).toByteArray(); }

void TWindowSettings::SetGeometry(const QByteArray& Geometry)
{
  Write({{QStringLiteral("Window/Geometry"), Geometry}});
}

QString TWindowSettings::LastSaveFolder() const { return Value(QStringLiteral("Report/LastSaveFolder")).toString(); }

void TWindowSettings::SetLastSaveFolder(const QString& Folder)
{
  Write({{QStringLiteral("Report/LastSaveFolder"), Folder}});
}

QString SaveDialogFolder(const QString& LastSaveFolder, const QString& ProgramFolder, const QString& WorkingFolder)
{
  // A remembered folder that has since been removed, or is now a file, is passed over.
  if (!LastSaveFolder.isEmpty() && QFileInfo(LastSaveFolder).isDir()) return LastSaveFolder;
  const QFileInfo Program(ProgramFolder);
  // The working folder is the last resort and is returned unchecked.
  return Program.isDir() && Program.isWritable() ? ProgramFolder : WorkingFolder;
}
