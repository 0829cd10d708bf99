#pragma once

#include "compiler/CompileSummary.h"
#include "compiler/ErrorRow.h"
#include "compiler/RestoreCompiled.h"
#include "core/LogText.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

// What one compile run needs; the main window and kelvo-make fill it from the state.
struct CompileRequest {
    QString systemDir;
    QString gameIniPath;
    QStringList packageList; // every package, in list order
    QStringList tickedPackages; // their compiled files are deleted before the run
    bool backup = false;
    QString params; // the parameter box's text, as typed
    QString msgFailure, msgSuccess; // the summary row's texts
    // The summary row after a success with warnings, and its counts ("%s error(s),
    // %s warning(s)"); without the counts text the summary row is the plain one.
    // setCompileTexts (CompileTexts.h) fills these from the language file.
    QString msgSuccessWarnings, msgCounts;
    QString msgRestoreFailed; // the row for a compiled file that could not be put back
    QString msgNotCompiledYet; // "Not compiled yet when first loaded, ...: %s" (the packages)
    // Where the ticked packages' compiled files wait while the run lasts; empty: a
    // folder in the user's cache.
    QString holdFolder;
};

struct CompileOutcome {
    bool success = false;
    bool started = false; // the compiler could be started
    bool stopped = false; // stop() ended it
    bool crashed = false;
    int exitCode = 0;
    QString failureReason; // why the run failed beyond the log's own errors; empty otherwise
    LogText log; // the log this run wrote; empty when there is none
    QList<ErrorRow> rows; // the rows for the error list, the summary row last
    QStringList lookedFor; // the compiler files looked for, when none could be started
    CompileResult result = CompileResult::Failed;
    DiagnosticCounts counts; // of rows
    QStringList restored; // packages whose compiled file was put back as it was before the run
};
Q_DECLARE_METATYPE(CompileOutcome)

// How the compiler is started in a System folder: the program, its leading arguments
// ("ucc.exe" when it runs through wine) and the files looked for on the way.
struct CompilerLaunch {
    bool found = false;
    QString program;
    QStringList leadingArguments;
    QString commandName; // the first token of a Windows command line ("ucc.exe")
    QStringList lookedFor;
    bool throughWine = false; // a Windows ucc.exe run by wine (never on Windows)
};
CompilerLaunch findCompiler(const QString &systemDir);

// The log the compiler writes for these parameters: "log=", "-log=" in any letter case
// name one in systemDir, "abslog=" names one by path, otherwise (and for "-log" with no
// "=") it is "ucc.log". A ucc.exe under Wine reads the name as a Windows path: "\"
// separates folders, a relative name starts from systemDir and a drive path lies on a
// drive of the Wine prefix, found as the error list finds source files.
QString compilerLogPath(const QString &systemDir, const QString &params, bool throughWine = false);

// The arguments after the program: "make" and the parameters split like a shell would.
QStringList compilerArguments(const QString &params);

// Text without its ANSI escape sequences (colours, cursor moves).
QString stripAnsi(QStringView text);

// One run of the game's compiler: prepares the System folder, starts the compiler,
// reports its output while it runs and hands over the parsed log when it has ended.
// Everything happens on the caller's event loop; nothing here blocks or polls.
class CompileProgress;

class CompileRun : public QObject
{
    Q_OBJECT
public:
    explicit CompileRun(QObject *parent = nullptr);
    ~CompileRun() override;

    // Finds the compiler, then sets the ticked packages' compiled files aside (backing
    // them up first when asked) and starts it; the caller has written a changed package
    // list before. finished() follows, also when the compiler cannot be started; nothing
    // is touched then. When the run ends every set-aside file that was not rebuilt is
    // put back as it was; a run that reports success without rebuilding a ticked package
    // is a failure.
    void start(const CompileRequest &request);
    // Kills the compiler; the run then finishes as stopped.
    void stop();
    bool isRunning() const { return m_running; }
    // Follows the run from the compiler's output; reset by each start().
    CompileProgress *progress() const { return m_progress; }

Q_SIGNALS:
    void outputLine(const QString &line);
    void finished(const CompileOutcome &outcome);

private:
    void prepareSystemFolder();
    void readOutput();
    void emitLine(const QByteArray &bytes);
    void flushOutput();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processError(QProcess::ProcessError error);
    void finishNotStarted(const QString &reason);
    void complete(QStringList reasons, QList<ErrorRow> logRows, bool logSuccess);
    void putBackHeld(bool &success);
    void groupNotLoadedYet(QList<ErrorRow> &rows) const;

    QProcess *m_process = nullptr;
    CompileProgress *m_progress = nullptr;
    HeldCompiledFiles m_held; // the ticked packages' compiled files while the run lasts
    QStringList m_expectedBuilds; // the packages this run builds anew: ticked, or listed without a .u
    CompileRequest m_request;
    CompileOutcome m_outcome;
    QList<ErrorRow> m_preparationRows;
    QDateTime m_startTime;
    QByteArray m_pending;
    bool m_lastWasCr = false;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_throughWine = false;
#ifdef Q_OS_WIN
    std::wstring m_applicationName;
    std::wstring m_commandLine;
#endif
};
