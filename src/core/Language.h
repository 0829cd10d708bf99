#pragma once

#include <QList>
#include <QString>

class AppState;
class UiText;

// Reads every key of sections KELVO and Messages from the language file at path into
// ui (keys missing from the file become empty) and marks ui as loaded. A missing file
// changes nothing and returns false. 8-bit, UTF-8 and UTF-16 files are read.
// A line that holds characters no text has (a UTF-16 file whose line ends a byte-wise
// newline conversion broke reads so on every other line) is damaged: it is skipped,
// the rest of the file is read, and damagedLines, when given, receives the numbers
// (from 1) of the skipped lines so the caller can say the file is damaged.
bool loadLanguageFile(UiText &ui, const QString &path, QList<qsizetype> *damagedLines = nullptr);

// The language file for state.Language next to the executable (kelvo.int by
// default). Returns whether a file was read; the windows then apply the texts.
bool LoadLanguage(AppState &state, QList<qsizetype> *damagedLines = nullptr);
