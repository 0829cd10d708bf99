// kelvo-make: compiles a game's ticked packages from scripts, CI and editors, on the
// same compile run as the main window, and prints the error list one row a line.

#include "compiler/CompileRun.h"
#include "compiler/LogParser.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "packages/GameSelection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

enum ExitStatus { ExitSuccess = 0, ExitFailed = 1, ExitSetup = 2 };

void writeOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void writeErr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

int setupError(const QString &message)
{
    writeErr(QStringLiteral("kelvo-make: ") + message);
    return ExitSetup;
}

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    qsizetype run = 0; // start of the characters not yet copied
    const auto escape = [&](qsizetype i, const QString &replacement) {
        out += QStringView(text).sliced(run, i - run);
        out += replacement;
        run = i + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        switch (c) {
        case u'"':
            escape(i, QStringLiteral("\\\""));
            break;
        case u'\\':
            escape(i, QStringLiteral("\\\\"));
            break;
        case u'\n':
            escape(i, QStringLiteral("\\n"));
            break;
        case u'\r':
            escape(i, QStringLiteral("\\r"));
            break;
        case u'\t':
            escape(i, QStringLiteral("\\t"));
            break;
        default:
            escape(i, QStringLiteral("\\u%1").arg(int(c), 4, 16, QChar(u'0')));
        }
    }
    out += QStringView(text).sliced(run);
    return out + u'"';
}

// rows ends with the summary row. Written in blocks: a log can give tens of thousands
// of rows, and a write for each would cost more than finding them.
void printRows(const QList<ErrorRow> &rows, bool success, bool json)
{
    QString out;
    const auto flush = [&out] {
        const QByteArray bytes = out.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        out.resize(0);
    };
    const qsizetype diagnostics = rows.isEmpty() ? 0 : rows.size() - 1;
    for (qsizetype i = 0; i < diagnostics; ++i) {
        const ErrorRow &r = rows[i];
        if (json) {
            out += QStringLiteral("{\"line\": %1, \"type\": %2, \"message\": %3, \"file\": %4}\n")
                       .arg(jsonString(r.line), jsonString(r.type), jsonString(r.message), jsonString(r.file));
        } else {
            const QString severity = r.type.compare(QLatin1String("Warning"), Qt::CaseInsensitive) == 0 ? QStringLiteral("warning") : QStringLiteral("error");
            if (!r.file.isEmpty() && !r.line.isEmpty())
                out += QStringLiteral("%1:%2: %3: %4\n").arg(r.file, r.line, severity, r.message);
            else
                out += QStringLiteral("kelvo-make: %1: %2\n").arg(severity, r.message);
        }
        if (out.size() > 32768)
            flush();
    }
    const QString summary = rows.isEmpty() ? QString() : rows.last().message;
    if (json)
        out += QStringLiteral("{\"summary\": %1, \"success\": %2}").arg(jsonString(summary), success ? QStringLiteral("true") : QStringLiteral("false"));
    else
        out += QStringLiteral("kelvo-make: note: ") + summary;
    out += u'\n';
    flush();
    std::fflush(stdout);
}

// The texts of the summary row come from the main program's language file.
void loadTexts(AppState &state)
{
    const QString name = QStringLiteral("kelvo.") + state.Language;
    const QStringList candidates{AppPaths::appDir() + name, QDir::cleanPath(AppPaths::appDir() + QStringLiteral("../share/kelvo/") + name)};
    for (const QString &path : candidates) {
        QList<qsizetype> damaged;
        if (!LoadLanguageFile(state.ui, path, &damaged))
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

int parseLogOnly(const QString &path, bool json)
{
    if (!QFileInfo(path).isFile())
        return setupError(QStringLiteral("log file not found: %1").arg(path));
    AppState state;
    loadTexts(state);
    // Mapped rather than read: only the lines that hold a mark are ever copied.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return setupError(FileError::unableToRead(path).message());
    QByteArray bytes;
    if (uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
#ifdef MADV_POPULATE_READ
        // One call maps every page of the file, instead of a fault every few pages.
        madvise(mapped, size_t(file.size()), MADV_POPULATE_READ);
#endif
        bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size());
    }
    else
        bytes = file.readAll();
    QList<ErrorRow> rows;
    const bool success = ParseCompilerLogBytes(bytes, state.ui.text(QStringLiteral("Msg2")), state.ui.text(QStringLiteral("Msg3")), rows);
    printRows(rows, success, json);
    return success ? ExitSuccess : ExitFailed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-make"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Compiles a game's script packages with its ucc and lists the errors."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("The settings file (default: the one Kelvo uses)."), QStringLiteral("FILE"));
    const QCommandLineOption gameOption(QStringLiteral("game"), QStringLiteral("The game to compile for (default: the active one)."), QStringLiteral("NAME"));
    const QCommandLineOption paramsOption(QStringLiteral("params"), QStringLiteral("Compiler parameters (default: the saved ones)."), QStringLiteral("TEXT"));
    const QCommandLineOption formatOption(QStringLiteral("format"), QStringLiteral("Output format: gnu (default) or json."), QStringLiteral("gnu|json"), QStringLiteral("gnu"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Do not pass the compiler's output on to standard error."));
    const QCommandLineOption parseLogOption(QStringLiteral("parse-log"), QStringLiteral("Only parse the compiler log FILE."), QStringLiteral("FILE"));
    parser.addOptions({settingsOption, gameOption, paramsOption, formatOption, quietOption, parseLogOption});
    parser.addPositionalArgument(QStringLiteral("PACKAGE"), QStringLiteral("Packages to compile (default: the saved ticks)."), QStringLiteral("[PACKAGE...]"));

    if (!parser.parse(QCoreApplication::arguments()))
        return setupError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        writeOut(parser.helpText());
        return ExitSuccess;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        writeOut(QStringLiteral("kelvo-make ") + QCoreApplication::applicationVersion());
        return ExitSuccess;
    }
    const QString format = parser.value(formatOption);
    if (format != QLatin1String("gnu") && format != QLatin1String("json"))
        return setupError(QStringLiteral("unknown format: %1 (use gnu or json)").arg(format));
    const bool json = format == QLatin1String("json");
    const QStringList packages = parser.positionalArguments();

    if (parser.isSet(parseLogOption)) {
        if (!packages.isEmpty())
            return setupError(QStringLiteral("--parse-log takes no package names"));
        return parseLogOnly(parser.value(parseLogOption), json);
    }

    AppState state;
    WindowSettings window;
    if (parser.isSet(settingsOption)) {
        state.settingsPath = parser.value(settingsOption);
        if (!QFileInfo(state.settingsPath).isFile())
            return setupError(QStringLiteral("settings file not found: %1").arg(state.settingsPath));
    }
    int index = -1;
    QString iniPath;
    bool listChanged = false;
    try {
        ReadSettingsFile(state, window);
        loadTexts(state);
        if (state.Games.isEmpty())
            return setupError(QStringLiteral("no game is set up in %1").arg(QDir::toNativeSeparators(state.settingsPath)));
        if (parser.isSet(gameOption)) {
            index = findGame(state, parser.value(gameOption));
            if (index < 0)
                return setupError(QStringLiteral("unknown game: %1").arg(parser.value(gameOption)));
        } else {
            index = savedChosenGame(state);
            if (index < 0 && state.SavedActiveGame >= 0 && state.SavedActiveGame < state.Games.size())
                index = state.SavedActiveGame;
            if (index < 0)
                return setupError(QStringLiteral("no active game in %1; name one with --game").arg(QDir::toNativeSeparators(state.settingsPath)));
        }
        const GameEntry &game = state.Games[index];
        iniPath = AppPaths::gameIniPath(game.Path, game.Ini);
        if (!QFileInfo(iniPath).isFile())
            return setupError(QStringLiteral("game INI not found: %1").arg(QDir::toNativeSeparators(iniPath)));
        SelectGame(state, index);

        if (!packages.isEmpty()) {
            PackageListModel &list = state.packages;
            for (int i = 0; i < list.count(); ++i)
                list.setChecked(i, false);
            for (const QString &name : packages) {
                if (name.isEmpty() || !IsValidPackageName(name))
                    return setupError(QStringLiteral("invalid package name: %1").arg(name));
                int found = -1;
                for (int i = 0; i < list.count() && found < 0; ++i) {
                    if (list.name(i).compare(name, Qt::CaseInsensitive) == 0)
                        found = i;
                }
                if (found >= 0) {
                    list.setChecked(found, true);
                } else {
                    list.append(name, true);
                    listChanged = true;
                }
            }
        }
    } catch (const FileError &e) {
        return setupError(e.message());
    }

    CompileRequest request;
    request.systemDir = AppPaths::systemDir(state.Games[index].Path);
    request.gameIniPath = iniPath;
    request.rewriteIni = listChanged;
    request.packageList = state.packages.names();
    request.tickedPackages = state.packages.checkedNames();
    request.backup = state.bBackup;
    request.params = parser.isSet(paramsOption) ? parser.value(paramsOption) : state.Games[index].Params.value_or(window.params);
    request.msgFailure = state.ui.text(QStringLiteral("Msg2"));
    request.msgSuccess = state.ui.text(QStringLiteral("Msg3"));

    CompileRun run;
    CompileOutcome outcome;
    const bool quiet = parser.isSet(quietOption);
    QObject::connect(&run, &CompileRun::outputLine, &run, [quiet](const QString &line) {
        if (!quiet)
            writeErr(line);
    });
    QObject::connect(&run, &CompileRun::finished, &app, [&outcome](const CompileOutcome &o) {
        outcome = o;
        QCoreApplication::exit(0);
    });
    try {
        run.start(request);
    } catch (const FileError &e) {
        return setupError(e.message());
    }
    app.exec();

    if (!outcome.started)
        return setupError(QStringLiteral("no compiler could be started; looked for %1").arg(outcome.lookedFor.join(QStringLiteral(", "))));
    printRows(outcome.rows, outcome.success, json);
    return outcome.success ? ExitSuccess : ExitFailed;
}
