/*
 * Checks or rewrites the order of a game's package list from the command line. The option
 * conflicts are settled first; then the settings, the game, its INI and its list are gathered into
 * one Target, which the check or the fix reads. Both refresh an index of the game's sources,
 * compare it with the list, and build their report as plain lines or as one JSON object per line.
 * Reports go to stdout, set-up errors and notes to stderr, so stdout can be read by another
 * program. The caller must call addOrderOptions before parsing and runOrderCommand after it, and
 * must itself define the settings, game, format and parse-log options read here.
 */
#include "CheckOrderCommand.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "packages/EditPackages.h"
#include "packages/GameSelection.h"
#include "packages/PackageOrder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace {

// ExitFailed means the list has errors or cannot be put in order; ExitSetup means the command
// could not do its work, as with conflicting options, a missing file or a failed write. None is
// negative, which leaves -1 free to mean "carry on" in selectTarget and runOrderCommand.
enum ExitStatus { ExitSuccess = 0, ExitFailed = 1, ExitSetup = 2 };

const QString kCheckOrder = QStringLiteral("check-order");
const QString kFixOrder = QStringLiteral("fix-order");

void write(std::FILE *stream, const QString &text)
{
    // The text is written as UTF-8 whatever the locale. The flush keeps stdout and stderr text in
    // the order of the calls when both go to the same place.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Hands back the exit status, so that a caller can report and leave in one return statement.
int setupError(const QString &message)
{
    write(stderr, QStringLiteral("kelvo-make: ") + message + u'\n');
    return ExitSetup;
}

QString jsonLine(const QJsonObject &object)
{
    // Compact JSON holds no line breaks, and those inside strings are escaped, so each object
    // takes exactly one line and a reader can split the output at line ends.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

QString text(const UiText &ui, const QString &key)
{
    const QString t = ui.text(key);
    // An empty text falls back to the default for its key, so a gap in a translation does not
    // leave a message blank.
    return t.isEmpty() ? UiText::defaultText(key) : t;
}

// The game the command line names (or the active one), its INI and its package list.
struct Target {
    AppState state;
    // An index into state.Games, -1 until selectTarget has chosen one; the check and the fix use
    // it without testing it again.
    int game = -1;
    QString iniPath;
    QStringList packages;
    QByteArray digest; // of the INI the packages were read from
};

// The texts come from the main program's language file, as the compile's summary does.
void loadTexts(AppState &state)
{
    // The language is the file's suffix: "de" gives kelvo.de. The name is joined to appDir()
    // without a separator, so that path must end in one.
    const QString name = QStringLiteral("kelvo.") + state.Language;
    // The first file that loads wins, the one beside the program before the shared one. When
    // neither loads nothing is reported, and text() can still supply defaults.
    for (const QString &path :
        { AppPaths::appDir() + name, QDir::cleanPath(AppPaths::appDir() + QStringLiteral("../share/kelvo/") + name) }) {
        if (loadLanguageFile(state.ui, path))
            return;
    }
}

int findGame(const AppState &state, const QString &name)
{
    // The whole list is searched for the exact name before case is ignored. With games "ut" and
    // "UT", asking for "UT" gives the second, though the first would match without regard to case;
    // asking for "Ut" gives the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < state.Games.size(); ++i) {
            if (state.Games[i].Name.compare(name, pass == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

// Fills target; returns -1 when it could, else the exit status after telling why.
int selectTarget(const QCommandLineParser &parser, Target &target)
{
    AppState &state = target.state;
    WindowSettings window;
    // Without the option, settingsPath stays as AppState set it up.
    if (parser.isSet(QStringLiteral("settings"))) {
        state.settingsPath = parser.value(QStringLiteral("settings"));
        if (!QFileInfo(state.settingsPath).isFile())
            return setupError(QStringLiteral("settings file not found: %1").arg(state.settingsPath));
    }
    // A FileError from any read below ends as a set-up error with its own message. The settings
    // are read before the texts, because they hold the language that names the text file.
    try {
        ReadSettingsFile(state, window);
        loadTexts(state);
        if (state.Games.isEmpty())
            return setupError(QStringLiteral("no game is set up in %1").arg(QDir::toNativeSeparators(state.settingsPath)));
        if (parser.isSet(QStringLiteral("game"))) {
            target.game = findGame(state, parser.value(QStringLiteral("game")));
            if (target.game < 0)
                return setupError(QStringLiteral("unknown game: %1").arg(parser.value(QStringLiteral("game"))));
        } else {
            // The game marked as chosen comes first, and the saved index is only a fallback. That
            // index is checked against the table because it is used as a subscript below: with
            // three games, 3 is refused and the user is asked to name one.
            target.game = savedChosenGame(state);
            if (target.game < 0 && state.SavedActiveGame >= 0 && state.SavedActiveGame < state.Games.size())
                target.game = state.SavedActiveGame;
            if (target.game < 0)
                return setupError(QStringLiteral("no active game in %1; name one with --game")
                                      .arg(QDir::toNativeSeparators(state.settingsPath)));
        }
        const GameEntry &game = state.Games[target.game];
        if (!QFileInfo(game.Path).isDir())
            return setupError(QStringLiteral("game folder not found: %1").arg(QDir::toNativeSeparators(game.Path)));
        target.iniPath = AppPaths::gameIniPath(game.Path, game.Ini);
        if (!QFileInfo(target.iniPath).isFile())
            return setupError(QStringLiteral("game INI not found: %1").arg(QDir::toNativeSeparators(target.iniPath)));
        EditPackagesList list = readEditPackages(target.iniPath);
        // Names and digest come from the same result, so the digest belongs to the very list that
        // a fix is planned from. Moving them out leaves otherSections intact for the note below.
        target.packages = std::move(list.names);
        target.digest = std::move(list.digest);
        if (!list.otherSections.isEmpty())
            write(stderr,
                QStringLiteral("kelvo-make: note: ")
                    + expandMessage(
                        text(state.ui, QStringLiteral("OtherSectionsKept")), list.otherSections.join(QStringLiteral(", ")))
                    + u'\n');
    } catch (const FileError &e) {
        return setupError(e.message());
    }
    return -1;
}

SourceSnapshot readSources(const QString &gamePath, const QStringList &packages)
{
    // The saved index is loaded before the refresh, so that it is there to build on. With no cache
    // path the index starts empty and nothing is saved. The cache's folder is created before
    // saving, since it may not exist yet.
    SourceIndex index;
    const QString cache = SourceIndex::cacheFile(gamePath);
    if (!cache.isEmpty())
        index.load(cache);
    SourceSnapshot sources = index.refresh(gamePath, packages);
    // A cache that cannot be written only costs time on the next run.
    if (!cache.isEmpty() && index.hasUnsavedChanges() && QDir().mkpath(QFileInfo(cache).absolutePath()))
        index.save(cache);
    return sources;
}

QJsonObject referenceJson(const OrderReference &r)
{
    return QJsonObject { { QStringLiteral("package"), r.from }, { QStringLiteral("uses"), r.to },
        { QStringLiteral("name"), r.name }, { QStringLiteral("file"), QDir::toNativeSeparators(r.file) },
        { QStringLiteral("line"), r.line } };
}

QString kindName(OrderProblem::Kind kind)
{
    // These words are fixed output for programs to match on and are not translated, unlike the
    // message. With no default case, a compiler can warn when a new kind is not handled here.
    switch (kind) {
    case OrderProblem::ComesAfter:
        return QStringLiteral("comes-after");
    case OrderProblem::EachOther:
        return QStringLiteral("each-other");
    case OrderProblem::Circle:
        return QStringLiteral("circle");
    case OrderProblem::DefaultsComeAfter:
        return QStringLiteral("defaults-come-after");
    case OrderProblem::Unlisted:
        return QStringLiteral("unlisted");
    case OrderProblem::Ambiguous:
        return QStringLiteral("ambiguous");
    case OrderProblem::DefinedNowhere:
        return QStringLiteral("defined-nowhere");
    }
    return {};
}

// One problem as gnu lines (the reference that makes it, then a note for each further
// step of a cycle's loop) or as one JSON object.
QString problemOutput(const OrderProblem &problem, const UiText &ui, bool json)
{
    const QString message = orderProblemText(problem, ui);
    // value(0) yields an empty reference when the problem has none, where indexing would be out of
    // range.
    const OrderReference first = problem.references.value(0);
    // The top-level line and file repeat the first reference, so a reader that needs just one
    // position can ignore the array.
    if (json) {
        QJsonArray references;
        for (const OrderReference &r : problem.references)
            references.append(referenceJson(r));
        QJsonObject object { { QStringLiteral("line"), first.line },
            { QStringLiteral("type"), problem.isError() ? QStringLiteral("Error") : QStringLiteral("Warning") },
            { QStringLiteral("message"), message }, { QStringLiteral("file"), QDir::toNativeSeparators(first.file) },
            { QStringLiteral("kind"), kindName(problem.kind) }, { QStringLiteral("package"), problem.package() },
            { QStringLiteral("packages"), QJsonArray::fromStringList(problem.packages) },
            { QStringLiteral("references"), references } };
        // A cycle: packages and references are its shortest loop, tangle every package caught in it.
        if (!problem.tangle.isEmpty())
            object.insert(QStringLiteral("tangle"), QJsonArray::fromStringList(problem.tangle));
        return jsonLine(object);
    }
    const QString severity = problem.isError() ? QStringLiteral("error") : QStringLiteral("warning");
    // One arg() call fills all four places together, so a "%1" inside a path or message is not
    // taken for a place to fill.
    QString out = QStringLiteral("%1:%2: %3: %4\n")
                      .arg(QDir::toNativeSeparators(first.file), QString::number(first.line), severity, message);
    // Starts at 1 because the line above already shows reference 0. A loop of three references
    // gives one error line and two notes.
    for (qsizetype i = 1; i < problem.references.size(); ++i) {
        const OrderReference &r = problem.references[i];
        out += QStringLiteral("%1:%2: note: %3\n")
                   .arg(QDir::toNativeSeparators(r.file), QString::number(r.line), orderReferenceText(r, ui));
    }
    return out;
}

// A negative errors means there are no counts to give, and then warnings is ignored too. In plain
// output success is not printed; the exit status tells it.
QString summaryOutput(const QString &summary, bool success, bool json, int errors = -1, int warnings = -1)
{
    if (!json)
        return QStringLiteral("kelvo-make: note: ") + summary + u'\n';
    QJsonObject object { { QStringLiteral("summary"), summary }, { QStringLiteral("success"), success } };
    if (errors >= 0) {
        object.insert(QStringLiteral("errors"), errors);
        object.insert(QStringLiteral("warnings"), warnings);
    }
    return jsonLine(object);
}

int checkOrder(const Target &target, const QStringList &only, bool json)
{
    // A name the list does not hold is refused as a compile refuses it: a typing
    // slip must not pass as "0 errors".
    for (const QString &name : only) {
        // Case is ignored here, so a name may be typed in any case.
        const bool listed = std::any_of(target.packages.begin(), target.packages.end(),
            [&name](const QString &p) { return p.compare(name, Qt::CaseInsensitive) == 0; });
        if (!listed) {
            return setupError(QStringLiteral("unknown package: %1 is not in the package list of %2; %3")
                                  .arg(name, QDir::toNativeSeparators(target.iniPath), nearNamesHint(name, target.packages)));
        }
    }
    const SourceSnapshot sources = readSources(target.state.Games[target.game].Path, target.packages);
    const OrderReport report = checkPackageOrder(sources, target.packages);
    // The whole list is checked even when packages are named; the names only narrow which problems
    // are shown, counted and reflected in the exit status.
    const QList<OrderProblem> problems = only.isEmpty() ? report.problems : report.problemsOf(only);
    QString out;
    int errors = 0;
    for (const OrderProblem &problem : problems) {
        out += problemOutput(problem, target.state.ui, json);
        if (problem.isError())
            ++errors;
    }
    // A problem that is not an error counts as a warning: five problems with two errors leave
    // three warnings. Warnings alone still exit with success.
    const int warnings = int(problems.size()) - errors;
    const QString summary = text(target.state.ui, QStringLiteral("OrderSummary"))
                                .arg(QString::number(only.isEmpty() ? target.packages.size() : only.size()),
                                    QString::number(errors), QString::number(warnings));
    out += summaryOutput(summary, errors == 0, json, errors, warnings);
    write(stdout, out);
    return errors == 0 ? ExitSuccess : ExitFailed;
}

int fixOrder(const Target &target, bool json)
{
    const UiText &ui = target.state.ui;
    const SourceSnapshot sources = readSources(target.state.Games[target.game].Path, target.packages);
    const OrderFix fix = planOrderFix(sources, target.packages);
    QString out;
    // No order satisfies packages that need each other, so the check is run to show those loops.
    // Other problems are left out, as they are not what stops the fix, and the INI is not touched.
    if (!fix.possible) {
        for (const OrderProblem &problem : checkPackageOrder(sources, target.packages).problems) {
            if (problem.kind == OrderProblem::EachOther || problem.kind == OrderProblem::Circle)
                out += problemOutput(problem, ui, json);
        }
        out += summaryOutput(text(ui, QStringLiteral("OrderNoFix")), false, json);
        write(stdout, out);
        return ExitFailed;
    }
    // With nothing to move the INI is not written, and the command still succeeds.
    if (fix.moves.isEmpty()) {
        write(stdout, summaryOutput(text(ui, QStringLiteral("OrderRight")), true, json));
        return ExitSuccess;
    }
    try {
        // The write comes before any move is reported, so a failed write never leaves a list of
        // moves on stdout that did not happen. The digest passed along is the one taken when the
        // list was read.
        writeOrderFix(target.iniPath, fix, target.state.bBackup, target.digest);
    } catch (const FileError &e) {
        return setupError(e.message());
    }
    for (const OrderMove &move : fix.moves) {
        if (json) {
            out += jsonLine(QJsonObject { { QStringLiteral("package"), move.package }, { QStringLiteral("from"), move.from },
                { QStringLiteral("to"), move.to }, { QStringLiteral("message"), orderMoveText(move, ui) } });
        } else {
            out += QStringLiteral("kelvo-make: note: ") + orderMoveText(move, ui) + u'\n';
        }
    }
    out += summaryOutput(text(ui, QStringLiteral("OrderWritten")).arg(QDir::toNativeSeparators(target.iniPath)), true, json);
    write(stdout, out);
    return ExitSuccess;
}

} // namespace

// Only adds the two options; they must be on the parser before it processes the arguments, or
// runOrderCommand cannot see them.
void addOrderOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(kCheckOrder,
        QStringLiteral("Check the order of the game's package list against its sources; PACKAGEs limit the report to theirs.")));
    parser.addOption(QCommandLineOption(kFixOrder,
        QStringLiteral(
            "Reorder the game's package list so that every package comes after those it uses, moving as few as possible.")));
}

// Returns -1 when neither option is given, so the caller can go on with its other work; any other
// result is the exit status.
int runOrderCommand(const QCommandLineParser &parser)
{
    const bool check = parser.isSet(kCheckOrder), fix = parser.isSet(kFixOrder);
    if (!check && !fix)
        return -1;
    if (check && fix)
        return setupError(QStringLiteral("--check-order and --fix-order cannot be combined"));
    if (parser.isSet(QStringLiteral("parse-log")))
        return setupError(QStringLiteral("--parse-log cannot be combined with --%1").arg(check ? kCheckOrder : kFixOrder));
    // Any format other than "json" gives the plain lines.
    const bool json = parser.value(QStringLiteral("format")) == QLatin1String("json");
    const QStringList only = parser.positionalArguments();
    if (fix && !only.isEmpty())
        return setupError(QStringLiteral("--fix-order takes no package names"));
    Target target;
    // Here a status of 0 or more ends the command, while -1 means the target is filled and the
    // work can start.
    if (const int status = selectTarget(parser, target); status >= 0)
        return status;
    return check ? checkOrder(target, only, json) : fixOrder(target, json);
}
