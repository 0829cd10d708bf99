#pragma once

#include <QString>
#include <QStringList>

// The program and arguments that open a source file at a line.
struct EditorLaunch {
    QString program;
    QStringList arguments;

    friend bool operator==(const EditorLaunch &, const EditorLaunch &) = default;
};

// How starting an editor went: started, its program not found, or refused by the
// system (reason holds the system's words).
struct EditorStart {
    enum class Result { Started, NotFound, Failed } result = Result::Failed;
    QString reason;
};

// Starts launch without waiting for it or keeping it.
EditorStart startEditor(const EditorLaunch &launch);

// The user's editor command, the [Main] Editor key of kelvo.ini, such as
// 'code -g "%f:%l"', 'kate --line %l "%f"' or 'notepad++ -n%l "%f"'.
// It is split into program and arguments the way a shell splits words (blanks, double
// quotes), but no shell ever runs: %f and %l are put in after splitting, so a file name
// with blanks, quotes or a semicolon stays one argument and is never read as a command.
class EditorCommand
{
public:
    EditorCommand() = default;
    explicit EditorCommand(const QString &setting);

    // The Editor value as written in the settings file. Read from the raw line: the
    // settings reader drops a pair of quotes around a whole value, which would break
    // '"C:\Program Files\Notepad++\notepad++.exe" -n%l "%f"'. Empty when not set.
    static QString readSetting(const QString &settingsPath);

    // False when the setting is blank: the file then opens in the system's default application.
    bool isSet() const { return !m_tokens.isEmpty(); }
    QString program() const { return m_tokens.value(0); }

    // %f (file) and %l (line) in either letter case; "%%" is one percent sign. A command
    // without %f gets the file as its last argument. A line below 1 counts as 1.
    EditorLaunch launchFor(const QString &file, int line) const;

private:
    QStringList m_tokens;
};
