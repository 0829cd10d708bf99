/*
 * Runs the game's compiler once for a start() and turns its output and its log into one
 * CompileOutcome. start() finds the program, sets the ticked packages' .u files aside and launches
 * a QProcess, whose signals drive the rest: readOutput() cuts the bytes into lines, and
 * processFinished() or processError() ends the run. Those endings, and the case of no compiler
 * found, meet in complete(), which puts held files back, counts the rows and emits finished().
 * m_outcome is filled along the way, and m_running turns further start() calls away until
 * complete() clears it.
 */
#include "compiler/CompileRun.h"

#include "compiler/CompileProgress.h"
#include "compiler/LogParser.h"
#include "compiler/RestoreCompiled.h"
#include "core/AppPaths.h"
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/UiText.h"
#include "games/SourceLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// File systems such as FAT keep modification times in steps of two seconds.
constexpr int LogTimeToleranceSeconds = 2;

// Kelvo's own rows (why a run failed beyond the log, files it could not handle) are
// notes: they are no compiler errors and are not counted as such.
ErrorRow noteRow(const QString &message)
{
    return { QString(), QStringLiteral("Note"), message, QString() };
}

// Used for messages and the looked-for list; the paths that open files do not go through it.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// ucc.log may be UCC.log on disk: the name follows the executable's letter case.
QString existingFileAnyCase(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir dir = info.dir();
    // The name filter ignores letter case but is also a wildcard pattern, so the loop compares the
    // whole name again. Sorting by name makes the choice stable when two files differ only in
    // case.
    const QStringList names = dir.entryList(QStringList { info.fileName() }, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    // The path asked for comes back unchanged when nothing matches, so the caller's "missing"
    // message can name it.
    return path;
}

} // namespace

CompilerLaunch findCompiler(const QString &systemDir)
{
    CompilerLaunch launch;
#ifdef Q_OS_WIN
    const QString exe = AppPaths::joinPath(systemDir, QStringLiteral("ucc.exe"));
    launch.lookedFor.append(shown(exe));
    if (QFileInfo(exe).isFile()) {
        launch.found = true;
        launch.program = exe;
        launch.commandName = QStringLiteral("ucc.exe");
    }
    return launch;
#else
    // The order is the preference: the first name that is an executable file wins, and wine is
    // considered only after all of these failed. A file without the execute permission is passed
    // over but still listed in lookedFor.
    static const char *const natives[] = { "ucc", "ucc-bin", "ucc-bin-amd64", "ucc-bin-x86", "ucc-bin-arm64" };
    for (const char *name : natives) {
        const QString path = AppPaths::joinPath(systemDir, QString::fromLatin1(name));
        launch.lookedFor.append(shown(path));
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) {
            launch.found = true;
            launch.program = path;
            return launch;
        }
    }
    QString windowsExe;
    // The directory is listed rather than one path tested, because the file may be UCC.exe or
    // Ucc.exe on a case-sensitive file system. The name as found on disk is what wine is given
    // later.
    const QStringList exes = QDir(systemDir).entryList(QStringList { QStringLiteral("ucc.exe") }, QDir::Files, QDir::Name);
    for (const QString &name : exes) {
        if (name.compare(QLatin1String("ucc.exe"), Qt::CaseInsensitive) == 0) {
            windowsExe = name;
            break;
        }
    }
    // Looked up even when there is no ucc.exe, since the looked-for text also says whether wine is
    // on the PATH.
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    launch.lookedFor.append(shown(AppPaths::joinPath(systemDir, windowsExe.isEmpty() ? QStringLiteral("ucc.exe") : windowsExe))
        + QStringLiteral(" (through wine")
        + (wine.isEmpty() ? QStringLiteral(", which is not on the PATH)") : QStringLiteral(")")));
    if (!windowsExe.isEmpty() && !wine.isEmpty()) {
        launch.found = true;
        launch.program = wine;
        // The bare file name is enough: start() makes systemDir the working directory of the
        // process.
        launch.leadingArguments = QStringList { windowsExe };
        launch.commandName = windowsExe;
        launch.throughWine = true;
    }
    return launch;
#endif
}

QString compilerLogPath(const QString &systemDir, const QString &params, bool throughWine)
{
    const QStringList tokens = QProcess::splitCommand(params);
    // The first token that names a log decides. The loop works on a copy of each token, as the
    // leading dashes are cut off before the comparison.
    for (QString token : tokens) {
        while (token.startsWith(u'-'))
            token.remove(0, 1);
        const bool absolute = token.startsWith(QLatin1String("abslog="), Qt::CaseInsensitive);
        if (!absolute && !token.startsWith(QLatin1String("log="), Qt::CaseInsensitive))
            continue;
        // The prefix is cut by its length: "-log=My.log" has become "log=My.log" and gives
        // "My.log" from position 4, while "abslog=" is 7 characters long. A token with nothing
        // after the "=" is skipped, so a later one or the default can still apply.
        const QString name = token.mid(absolute ? 7 : 4);
        if (name.isEmpty())
            continue;
        if (throughWine)
            return SourceLocator(systemDir).locate(name);
        // An "abslog=" name that is not absolute is taken from systemDir, like a "log=" name.
        return absolute && QDir::isAbsolutePath(name) ? name : AppPaths::joinPath(systemDir, name);
    }
    return AppPaths::joinPath(systemDir, QStringLiteral("ucc.log"));
}

QStringList compilerArguments(const QString &params)
{
    // For the parameters -log="My Log.txt" -x the list is make, -log=My Log.txt, -x: double quotes
    // group a token and are dropped. On Windows start() replaces the joined arguments with a
    // command line that holds the parameters as typed.
    QStringList args { QStringLiteral("make") };
    if (!params.trimmed().isEmpty())
        args.append(QProcess::splitCommand(params));
    return args;
}

QString stripAnsi(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // Each branch leaves i on the last character of the sequence, and the loop's own ++i steps
    // past it. In ESC [ 3 1 m the scan stops at "m", so the next character looked at is the one
    // after it. A sequence cut off by the end of the text is dropped up to that end.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\x1b') {
            out.append(c);
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar kind = text[i + 1];
        if (kind == u'[') {
            // Control sequence: parameters and intermediates, then one final byte.
            i += 2;
            while (i < n && !(text[i].unicode() >= 0x40 && text[i].unicode() <= 0x7e))
                ++i;
        } else if (kind == u']') {
            // Operating-system command, ended by BEL or ESC backslash.
            i += 2;
            while (i < n && text[i] != u'\a' && !(text[i] == u'\x1b' && i + 1 < n && text[i + 1] == u'\\'))
                ++i;
            if (i < n && text[i] == u'\x1b')
                ++i;
        } else {
            // Other escapes are taken as two characters long: ESC and the one after it.
            ++i;
        }
    }
    return out;
}

CompileRun::CompileRun(QObject *parent)
    : QObject(parent)
    , m_progress(new CompileProgress(this))
{
    // An application that quits in the middle of a run does not leave the compiler working on.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CompileRun::stop);
}

CompileRun::~CompileRun()
{
    if (m_process) {
        // Disconnected first, so that the kill cannot call slots of an object that is being
        // destroyed. The wait gives the process up to three seconds to end before the QProcess
        // child is deleted.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

void CompileRun::start(const CompileRequest &request)
{
    // A call during a run is ignored; it neither queues a second run nor emits finished().
    if (m_running)
        return;
    m_request = request;
    m_outcome = CompileOutcome();
    m_preparationRows.clear();
    m_pending.clear();
    m_lastWasCr = false;
    m_stopRequested = false;
    m_running = true;
    // Taken before a file is touched or the compiler starts, because processFinished() compares
    // the log's modification time with it. UTC keeps a clock change for summer time out of that
    // comparison.
    m_startTime = QDateTime::currentDateTimeUtc();
    // Another INI given in the parameters holds another list: the count is unknown then.
    m_expectedBuilds = expectedBuilds(request.packageList, request.tickedPackages, request.systemDir);
    m_progress->start(paramsNameOwnIni(request.params) ? std::nullopt : std::optional(m_expectedBuilds));

    // Without a compiler nothing is touched.
    const CompilerLaunch launch = findCompiler(request.systemDir);
    m_outcome.lookedFor = launch.lookedFor;
    m_throughWine = launch.throughWine;
    if (!launch.found) {
        const QString reason = QStringLiteral("No compiler could be started, so no file was touched. Looked for: %1")
                                   .arg(launch.lookedFor.join(QStringLiteral(", ")));
        // Queued, so that finished() is emitted after start() has returned to the caller. The run
        // counts as running until then.
        QMetaObject::invokeMethod(
            this, [this, reason] { finishNotStarted(reason); }, Qt::QueuedConnection);
        return;
    }
    prepareSystemFolder();

    m_process = new QProcess(this);
    m_process->setWorkingDirectory(request.systemDir);
    // With both channels merged, reading standard output alone gives errors and normal output in
    // one stream.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // A compiler that asks a question reads end-of-file instead of waiting forever.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProgram(launch.program);
    m_process->setArguments(launch.leadingArguments + compilerArguments(request.params));
#ifdef Q_OS_WIN
    // Old ucc builds skip to the first blank of the raw command line, so its first
    // token must hold none; the program itself is named by its full path.
    m_applicationName = QDir::toNativeSeparators(launch.program).toStdWString();
    QString commandLine = launch.commandName + QStringLiteral(" make");
    if (!request.params.trimmed().isEmpty())
        commandLine += u' ' + request.params;
    // Kept in members because the modifier hands out raw pointers into these strings, which must
    // still be valid when the process is created. CreateProcessW may write to the command line,
    // hence the writable data().
    m_commandLine = commandLine.toStdWString();
    m_process->setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments *args) {
        args->flags |= CREATE_NO_WINDOW;
        args->applicationName = m_applicationName.c_str();
        args->arguments = m_commandLine.data();
    });
#endif
    // Connected before the process starts, so that a start that fails at once is reported too.
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CompileRun::readOutput);
    connect(m_process, &QProcess::finished, this, &CompileRun::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, &CompileRun::processError);
    m_process->start();
}

void CompileRun::stop()
{
    if (!m_running || !m_process)
        return;
    // Set before the kill: processFinished() reads it to tell a wanted end from a crash. The run
    // is not over when stop() returns; it ends when the process reports that it has finished.
    m_stopRequested = true;
    m_process->kill();
}

void CompileRun::prepareSystemFolder()
{
    // Empty when the hold folder is ready, otherwise the reason it is not. That reason is then
    // given for each package that should have been held, and their compiled files stay where they
    // are.
    const QString noFolder = m_held.begin(m_request.systemDir, m_request.holdFolder);
    for (const QString &name : std::as_const(m_request.tickedPackages)) {
        // A name from a hand-edited INI could reach outside the System folder.
        if (!AppPaths::isSafePathComponent(name)) {
            // A row added here or below does not stop the run, but complete() then no longer
            // reports it as a success, even if the compiler does.
            m_preparationRows.append(noteRow(
                QStringLiteral("The package name \"%1\" is not a plain file name; its compiled file was not deleted").arg(name)));
            continue;
        }
        const QString compiled = AppPaths::joinPath(m_request.systemDir, name + QStringLiteral(".u"));
        // A package without a compiled file needs neither a backup nor holding; the compiler
        // builds it anyway if its list names it.
        if (!QFileInfo::exists(compiled))
            continue;
        if (m_request.backup) {
            const QString backup = compiled + QStringLiteral(".backup");
            // One backup is kept for each package: Foo.u goes to Foo.u.backup in place of an
            // earlier one.
            if (QFileInfo::exists(backup))
                QFile::remove(backup);
            // Without its backup the compiled file is kept: deleting it would lose it.
            if (const QString reason = copyKeepingTimes(compiled, backup); !reason.isEmpty()) {
                m_preparationRows.append(
                    noteRow(QStringLiteral("Unable to back up %1 (%2); it was not deleted").arg(shown(compiled), reason)));
                continue;
            }
        }
        // Set aside, not deleted: the run puts it back unless the compiler rebuilds it.
        const QString reason = noFolder.isEmpty() ? m_held.hold(name) : noFolder;
        if (!reason.isEmpty())
            m_preparationRows.append(
                noteRow(QStringLiteral("Unable to set %1 aside (%2); it was not deleted, so the package is not rebuilt")
                            .arg(shown(compiled), reason)));
    }
}

void CompileRun::readOutput()
{
    // m_pending begins with the unfinished line of the last call. With "ab" pending and "c\r\nd"
    // arriving, the progress gets "c\r", "\n" and "d", one line "abc" is emitted, and "d" stays
    // for the next call.
    const qsizetype seen = m_pending.size(); // an unfinished line the progress has read
    m_pending.append(m_process->readAllStandardOutput());
    qsizetype begin = 0;
    qsizetype fed = seen;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending[i];
        if (c != '\n' && c != '\r')
            continue;
        // The progress reads each line just before it is shown, so the two agree.
        m_progress->feed(QByteArrayView(m_pending).sliced(fed, i + 1 - fed));
        fed = i + 1;
        // CR ends a line by itself, so a progress display that redraws with CR gives one line for
        // each redraw. The LF of a CR LF pair must not add an empty line, also when the pair is
        // split between two reads; that is why m_lastWasCr is a member.
        const bool secondHalfOfCrLf = c == '\n' && i == begin && m_lastWasCr;
        if (!secondHalfOfCrLf)
            emitLine(m_pending.mid(begin, i - begin));
        m_lastWasCr = c == '\r';
        begin = i + 1;
    }
    // The rest without a line end is fed as well, so the progress can move before the line is
    // complete. The next call starts feeding behind it, at seen.
    m_progress->feed(QByteArrayView(m_pending).sliced(fed));
    m_pending.remove(0, begin);
}

void CompileRun::emitLine(const QByteArray &bytes)
{
    // Decoded as a whole line, so bytes of one character that arrive in separate reads are joined
    // before decoding. The escape sequences go last, as stripAnsi() works on characters.
    Q_EMIT outputLine(stripAnsi(LineFile::decode(bytes)));
}

void CompileRun::flushOutput()
{
    if (!m_process)
        return;
    // Output can still be waiting when the process has ended, and its last line may have no line
    // end. Both are passed on before the run completes.
    readOutput();
    if (!m_pending.isEmpty())
        emitLine(m_pending);
    m_pending.clear();
}

void CompileRun::processError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // a crash or a kill also arrives through finished()
    // The text is built while the process object is still at hand. No finished() signal follows a
    // failed start, so this slot has to end the run itself; complete() then puts back the files
    // that were already set aside.
    const QString reason
        = QStringLiteral("The compiler %1 could not be started: %2").arg(shown(m_process->program()), m_process->errorString());
    // Deleted later, because this slot runs inside a signal of that very object. The null pointer
    // makes stop() do nothing from here on.
    m_process->deleteLater();
    m_process = nullptr;
    finishNotStarted(reason);
}

void CompileRun::finishNotStarted(const QString &reason)
{
    m_outcome.started = false;
    complete({ reason }, {}, false);
}

void CompileRun::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // Must come before m_process is cleared, since it reads from the process.
    flushOutput();
    m_process->deleteLater();
    m_process = nullptr;
    m_outcome.started = true;
    m_outcome.crashed = status == QProcess::CrashExit;
    // The exit code means nothing after a crash, so -1 stands in for it.
    m_outcome.exitCode = m_outcome.crashed ? -1 : exitCode;

    // A killed process can look like a crash, so a requested stop is handled first and clears that
    // flag. The log is not read: it would be cut short.
    if (m_stopRequested) {
        m_outcome.stopped = true;
        m_outcome.crashed = false;
        complete({ QStringLiteral("The compiler was stopped.") }, {}, false);
        return;
    }

    QStringList reasons;
    QList<ErrorRow> logRows;
    bool logSuccess = false;
    const QString logPath = existingFileAnyCase(compilerLogPath(m_request.systemDir, m_request.params, m_throughWine));
    const QFileInfo log(logPath);
    if (!log.exists()) {
        // A reason in this list is enough to make the run a failure, whatever the log says.
        reasons.append(QStringLiteral("The compiler wrote no log: %1 is missing.").arg(shown(logPath)));
    } else if (log.lastModified().toUTC() < m_startTime.addSecs(-LogTimeToleranceSeconds)) {
        reasons.append(
            QStringLiteral("The log %1 was not written by this run: it is older than the run's start.").arg(shown(logPath)));
    } else {
        try {
            // Either call may throw a FileError; logSuccess is then still false and the error text
            // becomes a reason.
            m_outcome.log = LogText::read(logPath);
            logSuccess = parseCompilerLogBytes(m_outcome.log.bytes(), m_request.msgFailure, m_request.msgSuccess, logRows);
            logRows.removeLast(); // the summary row is rebuilt below, with every reason known
        } catch (const FileError &e) {
            reasons.append(e.message());
        }
    }
    // A "Warning:" without a source file and line ("Failed to load 'X.u'", written for
    // every package built anew) is a note: the compiler does not count it either.
    for (ErrorRow &row : logRows) {
        if (row.type.compare(QLatin1String("Warning"), Qt::CaseInsensitive) == 0 && (row.file.isEmpty() || row.line.isEmpty()))
            row.type = QStringLiteral("Note");
    }
    // Runs after the loop above, as it looks only at rows of type Note.
    groupNotLoadedYet(logRows);
    if (m_outcome.crashed)
        reasons.append(QStringLiteral("The compiler crashed."));
    else if (m_outcome.exitCode != 0)
        reasons.append(QStringLiteral("The compiler ended with exit code %1.").arg(m_outcome.exitCode));
    complete(reasons, std::move(logRows), logSuccess);
}

void CompileRun::groupNotLoadedYet(QList<ErrorRow> &rows) const
{
    // The compiler says so for every package this run builds anew, before building it:
    // one row for all of them keeps the real warnings in sight.
    static const QRegularExpression notLoaded(QStringLiteral("(?:Failed to load|Can't find file) '([^']+)'"));
    QStringList names;
    qsizetype first = -1;
    // The rows kept close up in place: a long log gives tens of thousands.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ErrorRow &row = std::as_const(rows)[i];
        const QRegularExpressionMatch m
            = row.type == QLatin1String("Note") ? notLoaded.match(row.message) : QRegularExpressionMatch();
        if (m.hasMatch()) {
            // The message may quote a path: "..\System\Foo.u" is reduced to "Foo" before it is
            // compared with the package list.
            QString name = QString(m.captured(1)).replace(u'\\', u'/').section(u'/', -1);
            if (name.endsWith(QLatin1String(".u"), Qt::CaseInsensitive))
                name.chop(2);
            // A name this run does not build keeps its own row, since that file may really be
            // missing.
            if (m_expectedBuilds.contains(name, Qt::CaseInsensitive)) {
                if (first < 0)
                    first = kept;
                if (!names.contains(name, Qt::CaseInsensitive))
                    names.append(name);
                continue;
            }
        }
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    // Without a match each row is still in its place and there is no tail to cut off.
    if (names.isEmpty())
        return;
    rows.resize(kept);
    const QString text = m_request.msgNotCompiledYet.isEmpty() ? UiText::defaultText(QStringLiteral("NotCompiledYet"))
                                                               : m_request.msgNotCompiledYet;
    rows.insert(first, noteRow(fillPlaceholders(text, { names.join(QStringLiteral(", ")) })));
}

void CompileRun::complete(QStringList reasons, QList<ErrorRow> logRows, bool logSuccess)
{
    CompileOutcome &o = m_outcome;
    // The log's rows are moved, not copied: a long log gives tens of thousands.
    if (m_preparationRows.isEmpty()) {
        o.rows = std::move(logRows);
    } else {
        o.rows = m_preparationRows;
        o.rows.append(logRows);
    }
    for (const QString &reason : std::as_const(reasons))
        o.rows.append(noteRow(reason));
    // The compiler's own report of success counts only if nothing else went wrong, neither in the
    // preparation nor at the end.
    o.success = logSuccess && reasons.isEmpty() && m_preparationRows.isEmpty();
    o.failureReason = reasons.join(u' ');
    // Comes before the counts and the summary row: it can add rows and can turn the success into a
    // failure.
    putBackHeld(o.success);
    o.counts = countDiagnostics(o.rows);
    o.result = compileResultOf(o.success, o.counts);
    o.rows.append({ QString(), QString(),
        summaryRowText(o.result, o.counts, o.log.isEmpty() ? QString() : o.log.line(0),
            { m_request.msgFailure, m_request.msgSuccess, m_request.msgSuccessWarnings, m_request.msgCounts }),
        QString() });
    m_progress->finish();
    // Cleared before the signal, so that isRunning() is already false in the slots of finished().
    m_running = false;
    Q_EMIT finished(o);
}

void CompileRun::putBackHeld(bool &success)
{
    // Called on every way to complete(), so a stopped or failed run gets its earlier compiled
    // files back as well.
    const RestoreReport report = m_held.release();
    m_outcome.restored = report.restored;
    // The compiler reported success but did not build a ticked package: its list (the
    // INI the parameters name, say) does not hold it. That is no success.
    if (success) {
        // After a failure, files that were put back are to be expected, so only outcome.restored
        // names them and no row is added.
        for (const QString &name : report.restored) {
            m_outcome.rows.append(
                noteRow(QStringLiteral("%1.u was deleted but not rebuilt: the compiler's package list does not name %1. "
                                       "The previous %1.u was put back.")
                            .arg(name)));
        }
        if (!report.restored.isEmpty()) {
            success = false;
            m_outcome.failureReason = QStringLiteral("Not rebuilt: %1.").arg(report.restored.join(QStringLiteral(", ")));
        }
    }
    const QString text = m_request.msgRestoreFailed.isEmpty() ? UiText::defaultText(QStringLiteral("RestoreFailed"))
                                                              : m_request.msgRestoreFailed;
    // The reason and the held path go into one arg() call, so a "%1" inside either is not taken
    // for a place to fill.
    for (const RestoreFailure &failure : report.failures) {
        m_outcome.rows.append(noteRow(QString(text).replace(QLatin1String("%s"), shown(failure.compiledPath), Qt::CaseInsensitive)
            + QStringLiteral(" (%1; it is kept as %2)").arg(failure.reason, shown(failure.heldPath))));
    }
}
