#pragma once

#include "compiler/CompileProgress.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>

class CompileRun;
class UiText;
struct CompileOutcome;

// kelvo-make's view of a running compile on standard error: the compiler's output
// line by line and, below it, one status line that is rewritten in place ("Compiling
// MyMod (2 of 3) · Parsing MyWeapon · 0:42") when standard error is a terminal; when
// it is not, a plain line for each package the compiler starts to build; with
// --quiet, nothing at all.
class TerminalProgress : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Quiet, Lines, StatusLine };

    // StatusLine for a terminal, Lines otherwise, Quiet when asked.
    static Mode modeFor(bool quiet, std::FILE *stream);

    TerminalProgress(const UiText &ui, Mode mode, std::FILE *out, QObject *parent = nullptr);

    // Shows run: its output, its progress (the elapsed time every second on a
    // terminal) and, at its end, the packages whose last good .u was put back.
    void follow(CompileRun &run);

    // A line of kelvo-make's own, shown even with --quiet; a status line stays below it.
    void message(const QString &line);

    // What follow() connects; called directly by the tests.
    void compilerLine(const QString &line);
    void showProgress(const CompileProgressSnapshot &progress);
    void runFinished(const CompileOutcome &outcome);

    // The terminal's width in columns; taken from the terminal when not set.
    void setColumns(int columns) { m_columns = columns; }

private:
    void write(const QString &text);
    void drawStatus(const QString &text);
    void clearStatus();
    int columns() const;

    const UiText &m_ui;
    Mode m_mode;
    std::FILE *m_out;
    int m_columns = 0;
    QString m_status; // the status line on show; empty when none is
    int m_lastPlain = -1; // the place of the package last named in Lines mode
    QString m_lastPackage;
    QTimer m_tick;
};
