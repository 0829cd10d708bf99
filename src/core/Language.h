#pragma once

#include <QString>

class AppState;
class UiText;

// Reads every key of sections KELVO and Messages from the language file at path into
// ui (keys missing from the file become empty) and marks ui as loaded. A missing file
// changes nothing and returns false. 8-bit, UTF-8 and UTF-16 files are read.
bool LoadLanguageFile(UiText &ui, const QString &path);

// The language file for state.Language next to the executable (kelvo.int by
// default). Returns whether a file was read; the windows then apply the texts.
bool LoadLanguage(AppState &state);
