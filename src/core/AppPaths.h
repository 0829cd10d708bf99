#pragma once

#include <QString>

// Where Kelvo's own files and a game's files live. Paths are joined with "/", which
// Qt accepts on every platform; they are shown to the user with native separators.
namespace AppPaths {

QString joinPath(const QString &folder, const QString &name);

// Folder of the running executable, ending in "/".
QString appDir();
// File name of the executable without folder and extension ("kelvo").
QString exeStem();

// kelvo.ini next to the executable on Windows. Elsewhere next to the executable only
// when a file named "portable" stands there or a writable kelvo.ini is already in use
// there; otherwise in the per-user configuration folder (~/.config/kelvo).
QString settingsFile();
// The language file for an extension: next to the executable, else (not on Windows)
// in the installed data folder. Returns the first candidate when none exists.
QString languageFile(const QString &language);

// Puts the settings file into folder instead (tests, the demo); empty undoes it.
void setConfigDirOverride(const QString &folder);

QString systemDir(const QString &gamePath);
QString packageFolder(const QString &gamePath, const QString &packageName);
QString gameIniPath(const QString &gamePath, const QString &iniName);

// True when name can safely become one path component under a game folder: not
// empty, no separator, no "..", no drive.
bool isSafePathComponent(const QString &name);

} // namespace AppPaths
