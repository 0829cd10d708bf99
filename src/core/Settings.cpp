#include "core/Settings.h"

#include "core/AppState.h"
#include "core/IniStore.h"
#include "core/TextHelpers.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A default no value can hold: tells a missing key from an empty one.
const QString NoValue = QStringLiteral("\x01");

void readPair(const QString &value, std::optional<int> &first, std::optional<int> &second)
{
    bool ok = false;
    const int a = ExtractField(value, u',', 1).trimmed().toInt(&ok);
    if (ok)
        first = a;
    const int b = ExtractField(value, u',', 2).trimmed().toInt(&ok);
    if (ok)
        second = b;
}

} // namespace

void ReadSettingsFile(AppState &state, WindowSettings &window)
{
    if (!QFileInfo::exists(state.settingsPath)) {
        state.Language = QStringLiteral("int");
        return;
    }
    const IniDocument ini = IniStore(state.settingsPath).snapshot();

    state.bShowLog = ini.ReadBool(QStringLiteral("Main"), QStringLiteral("bShowLog"));
    state.bAdvancedLog = ini.ReadBool(QStringLiteral("Main"), QStringLiteral("bAdvancedLog"));
    state.bBackup = ini.ReadBool(QStringLiteral("Compiler"), QStringLiteral("bBackup"));
    // Notices are on unless the file turns them off.
    state.bNotify = isTrueText(ini.ReadString(QStringLiteral("Main"), QStringLiteral("bNotify"), QStringLiteral("True")));
    state.Language = ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language"));
    if (state.Language.isEmpty())
        state.Language = QStringLiteral("int");

    window.fixedBorder = !state.bShowLog;
    if (!state.bShowLog)
        window.width = LogPanelCollapsedWidth;
    readPair(ini.ReadString(QStringLiteral("Main"), QStringLiteral("HWndSize")), window.width, window.height);
    readPair(ini.ReadString(QStringLiteral("Main"), QStringLiteral("HWndPos")), window.left, window.top);
    readPair(ini.ReadString(QStringLiteral("Main"), QStringLiteral("HWndSizeLog")), window.openWidth, window.openHeight);

    window.activeView = ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("ActiveView"), 0);
    // A file without the key (written by hand) keeps the default: with no parameters a
    // hidden compiler can wait for an answer forever. An empty value is the user's own.
    window.params = ini.ReadString(QStringLiteral("Compiler"), QStringLiteral("Params"), window.params);
    state.DefaultParams = window.params;

    // A count larger than the file's line count cannot name existing keys; capping it
    // keeps a damaged file from asking for billions of entries.
    const int maxCount = int(std::min<qsizetype>(ini.file().lines.size(), INT_MAX));
    const int n = std::clamp(ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("NumGames"), 0), 0, maxCount);
    state.SavedActiveGame = ini.ReadInteger(QStringLiteral("InstalledGames"), QStringLiteral("ActiveGame"), -1);

    state.Games.resize(n);
    for (int i = 0; i < n; ++i) {
        const QString value = ini.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Game%1").arg(i));
        GameEntry &g = state.Games[i];
        g.Name = ExtractField(value, u'|', 1);
        g.Path = ExtractField(value, u'|', 2);
        g.Ini = ExtractField(value, u'|', 3);
        g.Checked = isTrueText(ExtractField(value, u'|', 4));
        // A fifth field holds the game's own parameters; files without it read as before.
        if (CountChar(value, u'|') >= 4)
            g.Params = value.section(u'|', 4);
        // Each game's ticks, by package name; files without the key read as before.
        const QString ticked = ini.ReadString(QStringLiteral("InstalledGames"), QStringLiteral("Ticked%1").arg(i), NoValue);
        if (ticked != NoValue) {
            const QStringList names = ticked.split(u',', Qt::SkipEmptyParts);
            state.tickMemory.insert(gameKey(g.Path, g.Ini), QSet<QString>(names.cbegin(), names.cend()));
        }
    }

    // The active game's marks of a file written before they were kept per game: by name,
    // so a package that left the INI takes its mark with it instead of passing it on.
    if (state.SavedActiveGame >= 0 && state.SavedActiveGame < state.Games.size()
        && !state.tickMemory.contains(gameKey(state.Games[state.SavedActiveGame].Path, state.Games[state.SavedActiveGame].Ini))) {
        const int saved = std::clamp(ini.ReadInteger(QStringLiteral("Packages"), QStringLiteral("NumPkg"), 0), 0, maxCount);
        QSet<QString> ticked;
        for (int i = 0; i < saved; ++i) {
            const QString value = ini.ReadString(QStringLiteral("Packages"), QStringLiteral("Package%1").arg(i));
            if (isTrueText(ExtractField(value, u',', 2)))
                ticked.insert(ExtractField(value, u',', 1));
        }
        const GameEntry &active = state.Games[state.SavedActiveGame];
        state.tickMemory.insert(gameKey(active.Path, active.Ini), ticked);
    }
}

QString editorSettingValue(const QString &typed)
{
    QString value = typed;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    return value.trimmed();
}

void WriteSettingsFile(const AppState &state, const WindowSettings &window, const std::optional<QString> &editorCommand)
{
    IniStore store(state.settingsPath);
    IniDocument ini = store.snapshot();

    ini.WriteString(QStringLiteral("Main"), QStringLiteral("bShowLog"),
        window.fixedBorder ? QStringLiteral("false") : QStringLiteral("true"));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("HWndPos"),
        QStringLiteral("%1,%2").arg(window.left.value_or(0)).arg(window.top.value_or(0)));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("HWndSize"),
        QStringLiteral("%1,%2").arg(window.width.value_or(0)).arg(window.height.value_or(0)));
    if (window.openWidth && window.openHeight)
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("HWndSizeLog"),
            QStringLiteral("%1,%2").arg(*window.openWidth).arg(*window.openHeight));
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("ActiveView"), window.activeView);
    ini.WriteString(
        QStringLiteral("Main"), QStringLiteral("bNotify"), state.bNotify ? QStringLiteral("True") : QStringLiteral("False"));

    ini.WriteString(QStringLiteral("Compiler"), QStringLiteral("Params"), state.DefaultParams.trimmed());
    // Read back from the raw line (EditorCommand::readSetting): quotes around a program
    // path at its start and a "%f" at its end must not be taken for a quoted value.
    if (editorCommand)
        ini.WriteRawString(QStringLiteral("Main"), QStringLiteral("Editor"), editorSettingValue(*editorCommand));

    // Both lists replace the old ones whole: no PackageN or GameN key of a longer one survives.
    const PackageListModel &packages = state.packages;
    QList<std::pair<QString, QString>> entries { { QStringLiteral("NumPkg"), QString::number(packages.count()) } };
    for (int i = 0; i < packages.count(); ++i) {
        entries.append({ QStringLiteral("Package%1").arg(i),
            packages.name(i) + (packages.isChecked(i) ? QStringLiteral(",True") : QStringLiteral(",False")) });
    }
    ini.ReplaceSection(QStringLiteral("Packages"), entries);

    const int chosen = state.chooser.currentIndex();
    entries = { { QStringLiteral("NumGames"), QString::number(state.Games.size()) },
        { QStringLiteral("ActiveGame"), QString::number(chosen >= 0 && chosen < state.Games.size() ? chosen : -1) } };
    const PackageListModel::Source &loaded = packages.source();
    const QString loadedKey
        = loaded.status == PackageListModel::Source::Status::None ? QString() : gameKey(loaded.gamePath, loaded.gameIni);
    for (int i = 0; i < state.Games.size(); ++i) {
        const GameEntry &game = state.Games[i];
        QString line = game.Name + u'|' + game.Path + u'|' + game.Ini + u'|'
            + (i == chosen ? QStringLiteral("True") : QStringLiteral("False"));
        if (game.Params)
            line += u'|' + game.Params->trimmed();
        entries.append({ QStringLiteral("Game%1").arg(i), line });
        // Every game's ticks come back at the next start, not only the chosen one's.
        const QString key = gameKey(game.Path, game.Ini);
        QStringList ticked;
        if (key == loadedKey) {
            ticked = packages.checkedNames();
        } else if (const auto it = state.tickMemory.constFind(key); it != state.tickMemory.constEnd()) {
            ticked = QStringList(it->cbegin(), it->cend());
            ticked.sort();
        } else {
            continue;
        }
        entries.append({ QStringLiteral("Ticked%1").arg(i), ticked.join(u',') });
    }
    ini.ReplaceSection(QStringLiteral("InstalledGames"), entries);

    ini.WriteString(
        QStringLiteral("Compiler"), QStringLiteral("bBackup"), state.bBackup ? QStringLiteral("True") : QStringLiteral("False"));

    store.save(ini);
}
