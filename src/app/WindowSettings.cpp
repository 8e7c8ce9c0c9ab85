#include "app/WindowSettings.h"

#include <QFileInfo>

#include <algorithm>

#include "numeric/SelectionModel.h"

namespace {

// One key per selection, in the order the window lists its groups.
constexpr const char* SelectionKeys[] = {"Selections/Precision", "Selections/Rounding", "Selections/Extended",
                                         "Selections/Double", "Selections/Single"};

}  // namespace

TWindowSettings::TWindowSettings() : Store(QStringLiteral("Vemrix"), QStringLiteral("vemrix")) {}

void TWindowSettings::RestoreSelections(const std::array<TSelectionModel*, 5>& Selections)
{
  for (size_t Index = 0; Index < Selections.size(); ++Index) {
    const std::string Item = Store.value(QLatin1String(SelectionKeys[Index])).toString().toStdString();
    const std::vector<std::string>& Items = Selections[Index]->Items();
    const auto Found = std::find(Items.begin(), Items.end(), Item);
    if (Found != Items.end()) Selections[Index]->Choose(int(Found - Items.begin()));
  }
}

void TWindowSettings::SaveSelections(const std::array<TSelectionModel*, 5>& Selections)
{
  for (size_t Index = 0; Index < Selections.size(); ++Index)
    Store.setValue(QLatin1String(SelectionKeys[Index]), QString::fromStdString(Selections[Index]->SelectedText()));
}

QByteArray TWindowSettings::Geometry() const { return Store.value(QStringLiteral("Window/Geometry")).toByteArray(); }

void TWindowSettings::SetGeometry(const QByteArray& Geometry) { Store.setValue(QStringLiteral("Window/Geometry"), Geometry); }

QString TWindowSettings::LastSaveFolder() const { return Store.value(QStringLiteral("Report/LastSaveFolder")).toString(); }

void TWindowSettings::SetLastSaveFolder(const QString& Folder)
{
  Store.setValue(QStringLiteral("Report/LastSaveFolder"), Folder);
}

QString SaveDialogFolder(const QString& LastSaveFolder, const QString& ProgramFolder, const QString& WorkingFolder)
{
  if (!LastSaveFolder.isEmpty() && QFileInfo(LastSaveFolder).isDir()) return LastSaveFolder;
  const QFileInfo Program(ProgramFolder);
  return Program.isDir() && Program.isWritable() ? ProgramFolder : WorkingFolder;
}
