// kelvo-make: compiles a game's ticked packages from scripts, CI and editors, on the
// same compile run as the main window, and prints the error list one row a line.

#include "CheckOrderCommand.h"
#include "RowPrinter.h"
#include "TerminalProgress.h"

#include "compiler/CompilePlan.h"
#include "compiler/CompileRun.h"
#include "compiler/CompileTexts.h"
#include "compiler/LogParser.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "games/SourceLocator.h"
#include "packages/GameSelection.h"
#include "packages/NewPackage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// runOrderCommand() returns the same numbers, and ExitStatusHelp explains them to the user, so the
// three have to change together. ExitSetup is kept apart from ExitFailed so that a script can tell
// a run that never got a result from a compile that failed.
enum ExitStatus { ExitSuccess = 0, ExitFailed = 1, ExitSetup = 2 };

const char *const ExitStatusHelp = "Exit status:\n"
                                   "  0  the compile succeeded (--parse-log: the log reports success;\n"
                                   "     --check-order: no order error; --fix-order: the order is right or was fixed)\n"
                                   "  1  the compile failed, or the log reports a failure (--check-order: an order\n"
                                   "     error; --fix-order: packages use each other, so no order is right)\n"
                                   "  2  nothing was done: a wrong option, an unknown game or package, no game INI,\n"
                                   "     no compiler, or an INI that could not be written";

void writeOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Messages go to standard error because standard output carries the rows: a stray line there would
// break a reader that expects one JSON object a line.
void writeErr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Returns the status as well as printing the message, so a caller can stop with a single return
// statement.
int setupError(const QString &message)
{
    writeErr(QStringLiteral("kelvo-make: ") + message);
    return ExitSetup;
}

// The rows of a finished run, the summary last.
void printRows(const QList<ErrorRow> &rows, bool success, bool json, SourcePaths &mapPath)
{
    RowPrinter printer(json ? RowPrinter::Format::Json : RowPrinter::Format::Gnu, mapPath);
    // The last row is the summary and is left to finish(): of 5 rows, 4 go through row() and the
    // fifth gives only its message. An empty list counts as 0 diagnostics, not -1, and still ends
    // in a summary line, with no text in it.
    const qsizetype diagnostics = rows.isEmpty() ? 0 : rows.size() - 1;
    for (qsizetype i = 0; i < diagnostics; ++i) {
        const ErrorRow &r = rows[i];
        printer.row({ r.line, r.type, r.message, r.file });
    }
    printer.finish(rows.isEmpty() ? QString() : rows.last().message, success);
}

// The texts of the summary row come from the main program's language file.
void loadTexts(AppState &state)
{
    const QString name = QStringLiteral("kelvo.") + state.Language;
    // The folder of the program comes first, then the share folder next to it. The first file that
    // loads ends the search, even if some of its lines are damaged; if neither loads, the run goes
    // on without a message.
    const QStringList candidates { AppPaths::appDir() + name,
        QDir::cleanPath(AppPaths::appDir() + QStringLiteral("../share/kelvo/") + name) };
    for (const QString &path : candidates) {
        QList<qsizetype> damaged;
        if (!loadLanguageFile(state.ui, path, &damaged))
            continue;
        if (!damaged.isEmpty()) {
            QStringList numbers;
            for (const qsizetype line : std::as_const(damaged))
                numbers.append(QString::number(line));
            writeErr(QStringLiteral("kelvo-make: warning: the language file %1 is damaged; lines %2 were skipped")
                         .arg(QDir::toNativeSeparators(path), numbers.join(QStringLiteral(", "))));
        }
        return;
    }
}

// Returns the index in state.Games, or -1. An exact match is looked for through the whole list
// before case is ignored, so games that differ only in case can both be reached: with "UT" and
// "ut" in the list, "ut" gives the second and "Ut" the first.
int findGame(const AppState &state, const QString &name)
{
    for (int i = 0; i < state.Games.size(); ++i) {
        if (state.Games[i].Name == name)
            return i;
    }
    for (int i = 0; i < state.Games.size(); ++i) {
        if (state.Games[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The folders right under the game folder that hold a Classes folder: packages that
// can be compiled, spelled as on disk.
QStringList packageFolders(const QString &gamePath)
{
    QStringList names;
    const QStringList entries = QDir(gamePath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        // The name is compared without case, so a folder spelled "classes" counts on a file system
        // that tells the two apart. Only the folder's presence is tested, not whether it holds any
        // sources.
        const QStringList inside = QDir(AppPaths::joinPath(gamePath, entry)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (std::any_of(inside.begin(), inside.end(),
                [](const QString &d) { return d.compare(QLatin1String("Classes"), Qt::CaseInsensitive) == 0; }))
            names.append(entry);
    }
    return names;
}

int parseLogOnly(const QString &path, bool json, bool rawPaths)
{
    if (!QFileInfo(path).isFile())
        return setupError(QStringLiteral("log file not found: %1").arg(path));
    // No settings file is read in this mode, so the language is the one a new AppState starts
    // with.
    AppState state;
    loadTexts(state);
    // Read a block at a time into one buffer and scanned while the block is in the cache.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return setupError(FileError::unableToRead(path).message());
    // QFile::read() gives -1 on an error, which must not pass for a byte count. It is thrown as a
    // FileError instead and caught around the scan below.
    const LogReader read = [&file, &path](char *data, qsizetype size) {
        const qint64 got = file.read(data, size);
        if (got < 0)
            throw FileError::unableToRead(path);
        return qsizetype(got);
    };
    // Each row is printed as it is found; none is kept.
    SourcePaths mapPath(QString(), rawPaths);
    // The printer collects rows in blocks, so only finish() makes sure that the last ones are
    // written.
    RowPrinter printer(json ? RowPrinter::Format::Json : RowPrinter::Format::Gnu, mapPath);
    QString firstLine;
    bool success = false;
    try {
        success = scanCompilerLogStream(
            read, [&path] { return readWholeFile(path); }, [&printer](const ErrorRowView &row) { printer.row(row); }, &firstLine);
    } catch (const FileError &e) {
        // finish() is not reached on this path, so the output has no summary line, and the status
        // is ExitSetup even if rows were found before the error.
        return setupError(e.message());
    }
    printer.finish(
        logSummaryText(firstLine, success, state.ui.text(Msg::CompileFailed), state.ui.text(Msg::CompileSucceeded)), success);
    // The status follows the result the scan read from the log, not the number of rows printed.
    return success ? ExitSuccess : ExitFailed;
}

} // namespace

// Works in stages: the options, the modes that compile nothing, the settings and the game, the
// choice of packages, the plan, the search for a compiler, the INI, the run and at last its rows.
// A stage that cannot go on returns through setupError(). The order matters most for the game INI,
// which gets its new packages only after every check on the request has passed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-make"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Compiles a game's script packages with its ucc and lists the errors."));
    // Not addHelpOption(): it also offers --help-all, whose Qt options mean nothing here.
    const QCommandLineOption helpOption(
        QStringList { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Displays this help and the exit status."));
    parser.addOption(helpOption);
    parser.addVersionOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("The settings file (default: the one Kelvo uses)."), QStringLiteral("FILE"));
    const QCommandLineOption gameOption(
        QStringLiteral("game"), QStringLiteral("The game to compile for (default: the active one)."), QStringLiteral("NAME"));
    const QCommandLineOption paramsOption(
        QStringLiteral("params"), QStringLiteral("Compiler parameters (default: the saved ones)."), QStringLiteral("TEXT"));
    const QCommandLineOption formatOption(QStringLiteral("format"), QStringLiteral("Output format: gnu (default) or json."),
        QStringLiteral("gnu|json"), QStringLiteral("gnu"));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"), QStringLiteral("Do not pass the compiler's output, nor the progress, on to standard error."));
    const QCommandLineOption parseLogOption(
        QStringLiteral("parse-log"), QStringLiteral("Only parse the compiler log FILE."), QStringLiteral("FILE"));
    const QCommandLineOption addOption(QStringLiteral("add"),
        QStringLiteral("Add a named package that is not in the game INI's list yet (it needs <game>/<PACKAGE>/Classes)."));
    const QCommandLineOption rawPathsOption(QStringLiteral("raw-paths"),
        QStringLiteral("Print file paths as the compiler wrote them (Wine paths such as Z:\\... are not mapped)."));
    parser.addOptions({ settingsOption, gameOption, paramsOption, formatOption, quietOption, parseLogOption });
    parser.addOptions({ addOption, rawPathsOption });
    addOrderOptions(parser);
    parser.addPositionalArgument(QStringLiteral("PACKAGE"), QStringLiteral("Packages to compile (default: the saved ticks)."),
        QStringLiteral("[PACKAGE...]"));

    // parse() rather than process(), which would end the program itself with status 1 on a wrong
    // option; here that has to be ExitSetup.
    if (!parser.parse(QCoreApplication::arguments()))
        return setupError(parser.errorText());
    if (parser.isSet(helpOption)) {
        writeOut(parser.helpText() + u'\n' + QString::fromLatin1(ExitStatusHelp));
        return ExitSuccess;
    }
    // parse() only records the option that addVersionOption() set up, so the version has to be
    // printed here.
    if (parser.isSet(QStringLiteral("version"))) {
        writeOut(QStringLiteral("kelvo-make ") + QCoreApplication::applicationVersion());
        return ExitSuccess;
    }
    // Compared with case, so "JSON" is refused. The check stands before the order check and the
    // log parsing, so a wrong format stops those modes too.
    const QString format = parser.value(formatOption);
    if (format != QLatin1String("gnu") && format != QLatin1String("json"))
        return setupError(QStringLiteral("unknown format: %1 (use gnu or json)").arg(format));
    const bool json = format == QLatin1String("json");
    // 0 is a real result here, so the test is for a status of at least 0; -1 lets the compile go
    // on.
    if (const int status = runOrderCommand(parser); status >= 0)
        return status;
    const QStringList packages = parser.positionalArguments();

    if (parser.isSet(parseLogOption)) {
        if (!packages.isEmpty())
            return setupError(QStringLiteral("--parse-log takes no package names"));
        return parseLogOnly(parser.value(parseLogOption), json, parser.isSet(rawPathsOption));
    }

    AppState state;
    WindowSettings window;
    if (parser.isSet(settingsOption)) {
        state.settingsPath = parser.value(settingsOption);
        if (!QFileInfo(state.settingsPath).isFile())
            return setupError(QStringLiteral("settings file not found: %1").arg(state.settingsPath));
    }
    // Declared outside the try block because the plan, the writing of the INI and the messages
    // after it still need them.
    int index = -1;
    QString iniPath;
    QStringList added;
    try {
        ReadSettingsFile(state, window);
        // The name of the language file is built from state.Language, so this has to follow the
        // reading of the settings.
        loadTexts(state);
        if (state.Games.isEmpty())
            return setupError(QStringLiteral("no game is set up in %1").arg(QDir::toNativeSeparators(state.settingsPath)));
        if (parser.isSet(gameOption)) {
            index = findGame(state, parser.value(gameOption));
            if (index < 0) {
                QStringList known;
                for (const GameEntry &game : std::as_const(state.Games))
                    known.append(game.Name);
                return setupError(QStringLiteral("unknown game: %1 (the games in %2: %3)")
                                      .arg(parser.value(gameOption), QDir::toNativeSeparators(state.settingsPath),
                                          known.join(QStringLiteral(", "))));
            }
        } else {
            // Without --game the saved choice comes first and the saved active game second. That
            // index is checked against the list, since the settings may hold one that no longer
            // fits: with 3 games, a saved 3 is out of range and ends in the error below.
            index = savedChosenGame(state);
            if (index < 0 && state.SavedActiveGame >= 0 && state.SavedActiveGame < state.Games.size())
                index = state.SavedActiveGame;
            if (index < 0)
                return setupError(QStringLiteral("no active game in %1; name one with --game")
                                      .arg(QDir::toNativeSeparators(state.settingsPath)));
        }
        // A reference into state.Games that is still used after SelectGame(), so nothing in this
        // block may add or remove games.
        const GameEntry &game = state.Games[index];
        iniPath = AppPaths::gameIniPath(game.Path, game.Ini);
        if (!QFileInfo(iniPath).isFile())
            return setupError(QStringLiteral("game INI not found: %1").arg(QDir::toNativeSeparators(iniPath)));
        SelectGame(state, index);
        if (const QStringList others = state.packages.source().otherSections; !others.isEmpty())
            writeErr(QStringLiteral("kelvo-make: note: ")
                + expandMessage(state.ui.text(QStringLiteral("OtherSectionsKept")), others.join(QStringLiteral(", "))));

        if (!packages.isEmpty()) {
            PackageListModel &list = state.packages;
            // Names on the command line replace the saved ticks rather than add to them: with A
            // and B ticked, naming C compiles C alone. Without names the list stays as
            // SelectGame() left it.
            for (int i = 0; i < list.count(); ++i)
                list.setChecked(i, false);
            for (const QString &name : packages) {
                // A return from inside this loop leaves the INI as it was, because ticks and
                // additions are made only in state until saveGameList() runs.
                if (name.isEmpty() || !IsValidPackageName(name))
                    return setupError(QStringLiteral("invalid package name: %1").arg(name));
                // Packages appended earlier in the loop are searched too, so a new package named
                // twice, even in another case, is only ticked the second time and enters added
                // once.
                int found = -1;
                for (int i = 0; i < list.count() && found < 0; ++i) {
                    if (list.name(i).compare(name, Qt::CaseInsensitive) == 0)
                        found = i;
                }
                if (found >= 0) {
                    list.setChecked(found, true);
                    continue;
                }
                // A name new to the list is a typo unless its sources are there, and even
                // then it joins the game INI only when asked to.
                const QStringList folders = packageFolders(game.Path);
                const auto folder = std::find_if(
                    folders.begin(), folders.end(), [&](const QString &f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
                // The hint draws on the names in the list and on the folders, so it can suggest a
                // package that is not in the INI yet.
                if (folder == folders.end()) {
                    return setupError(
                        QStringLiteral("unknown package: %1 is not in the package list of %2 and %3 does not exist; %4")
                            .arg(name, QDir::toNativeSeparators(iniPath),
                                QDir::toNativeSeparators(classesFolder(game.Path, name)),
                                nearNamesHint(name, list.names() + folders)));
                }
                if (!parser.isSet(addOption))
                    return setupError(QStringLiteral("%1 is not in the package list of %2; --add adds it")
                                          .arg(*folder, QDir::toNativeSeparators(iniPath)));
                // The folder's own spelling is taken, not the one typed: "mymod" for a folder
                // MyMod adds MyMod to the list.
                list.append(*folder, true);
                added.append(*folder);
            }
        }
    } catch (const FileError &e) {
        return setupError(e.message());
    }

    // The parameters come from --params, else from the game, else from the window's settings. What
    // counts is whether a value is set, not whether it has text: an empty --params compiles with
    // no parameters instead of falling back to the saved ones.
    const CompileRequest request = compileRequest(state, state.packages.checkedNames(),
        parser.isSet(paramsOption) ? parser.value(paramsOption) : state.Games[index].Params.value_or(window.params));
    // Parameters naming another INI ("ini=MAKE.ini") build that INI's list: a package it
    // does not name would lose its compiled file for nothing.
    const CompilePlan plan = planCompile(state.Games[index].Path, request.systemDir, request.tickedPackages, request.params);
    if (!plan.compilerIniError.isEmpty())
        return setupError(plan.compilerIniError);
    // One package missing from that list refuses the whole run, including the packages it does
    // name. The message reads "A is" for one name and "A, B are" for two.
    if (!plan.notInCompilerList.isEmpty())
        return setupError(
            QStringLiteral("%1 not in the package list of %2, the INI the parameters name, so ucc make would not rebuild "
                           "them; nothing was compiled")
                .arg(plan.notInCompilerList.join(QStringLiteral(", "))
                        + (plan.notInCompilerList.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")),
                    QDir::toNativeSeparators(plan.compilerIni)));
    // Without a compiler to start nothing is changed, the INI included.
    if (const CompilerLaunch launch = findCompiler(request.systemDir); !launch.found)
        return setupError(QStringLiteral("no compiler could be started; looked for %1; nothing was changed")
                              .arg(launch.lookedFor.join(QStringLiteral(", "))));
    // An added package joins the INI through the same operation as the window's, before the run.
    if (!added.isEmpty()) {
        // ucc make builds from the INI's list, so a failed write ends here instead of starting a
        // compile that would not know the new packages. With nothing added the step is skipped,
        // and ticks changed by names alone are not saved here.
        try {
            saveGameList(state, state.bBackup);
        } catch (const FileError &e) {
            return setupError(e.message());
        }
    }

    CompileRun run;
    CompileOutcome outcome;
    // Declared after run and therefore destroyed before it, which its timer needs, as that reads
    // the run's progress. It also keeps a reference to state.ui.
    TerminalProgress progress(state.ui, TerminalProgress::modeFor(parser.isSet(quietOption), stderr), stderr);
    // Connected before start() so that no early output is missed, and before the lambda below: Qt
    // calls slots in the order they were connected, so the status line is cleared and restored
    // packages are named before the event loop is told to end.
    progress.follow(run);
    QObject::connect(&run, &CompileRun::finished, &app, [&outcome](const CompileOutcome &o) {
        // Copied because the rows are printed after the event loop has ended, when the signal's
        // argument may be gone.
        outcome = o;
        // This 0 only ends the loop. The status of the process is taken from outcome.success at
        // the end.
        QCoreApplication::exit(0);
    });
    try {
        run.start(request);
    } catch (const FileError &e) {
        return setupError(e.message());
    }
    // Goes through progress rather than writeErr(), which knows nothing of a status line and would
    // write into the middle of it.
    for (const QString &name : std::as_const(added))
        progress.message(QStringLiteral("kelvo-make: added EditPackages=%1 to %2").arg(name, QDir::toNativeSeparators(iniPath)));
    app.exec();

    // Finding a compiler earlier does not mean that it started. A run that never began has no rows
    // to show and counts as ExitSetup, not as a failed compile.
    if (!outcome.started)
        return setupError(
            QStringLiteral("no compiler could be started; looked for %1").arg(outcome.lookedFor.join(QStringLiteral(", "))));
    SourcePaths mapPath(request.systemDir, parser.isSet(rawPathsOption));
    // The rows are printed only now, after the run, on standard output; the compiler's own lines
    // went to standard error while it ran.
    printRows(outcome.rows, outcome.success, json, mapPath);
    return outcome.success ? ExitSuccess : ExitFailed;
}
