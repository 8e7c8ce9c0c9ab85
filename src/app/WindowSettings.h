// What the window remembers from one session to the next: the three candidate selections,
// precision and rounding, its geometry and the folder the report was last saved in. The
// selections are kept by their item texts, so a list that changes between versions restores
// what it still holds and leaves the rest at its start item.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <QVariant>

#include <array>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

class TSelectionModel;

class TWindowSettings {
 public:
  // The user's settings of the program, in "Vemrix/vemrix.conf" of the user's configuration
  // folder (QSettings' own place for "Vemrix", "vemrix"). Only a regular file there is read
  // or replaced: anything else at that name (a FIFO, a directory, a link to a device) stays
  // untouched, the window keeps its defaults, and one line on Errors says so.
  explicit TWindowSettings(std::FILE* Errors = stderr);

  void RestoreSelections(const std::array<TSelectionModel*, 5>& Selections);
  void SaveSelections(const std::array<TSelectionModel*, 5>& Selections);
  QByteArray Geometry() const;
  void SetGeometry(const QByteArray& Geometry);
  QString LastSaveFolder() const;
  void SetLastSaveFolder(const QString& Folder);

 private:
  // Whether the place still holds a regular file or nothing; once it does not, the settings
  // are given up for the session.
  bool PlaceIsUsable();
  QVariant Value(const QString& Key) const;
  // Sets the values and writes them at once, so that nothing is left to write later to a
  // place that has changed since.
  void Write(const std::vector<std::pair<QString, QVariant>>& Values);

  QString FileName;
  std::FILE* Errors;
  std::optional<QSettings> Store;
};

// The folder the save dialog opens in: the one the report was last saved in while it still
// exists, else the program's folder when it can be written to, else the working directory.
QString SaveDialogFolder(const QString& LastSaveFolder, const QString& ProgramFolder, const QString& WorkingFolder);
