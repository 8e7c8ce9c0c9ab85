// What the window remembers from one session to the next: the three candidate selections,
// precision and rounding, its geometry and the folder the report was last saved in. The
// selections are kept by their item texts, so a list that changes between versions restores
// what it still holds and leaves the rest at its start item.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <array>

class TSelectionModel;

class TWindowSettings {
 public:
  // The user's settings of the program (QSettings' native place for "Vemrix", "vemrix").
  TWindowSettings();

  void RestoreSelections(const std::array<TSelectionModel*, 5>& Selections);
  void SaveSelections(const std::array<TSelectionModel*, 5>& Selections);
  QByteArray Geometry() const;
  void SetGeometry(const QByteArray& Geometry);
  QString LastSaveFolder() const;
  void SetLastSaveFolder(const QString& Folder);

 private:
  QSettings Store;
};

// The folder the save dialog opens in: the one the report was last saved in while it still
// exists, else the program's folder when it can be written to, else the working directory.
QString SaveDialogFolder(const QString& LastSaveFolder, const QString& ProgramFolder, const QString& WorkingFolder);
