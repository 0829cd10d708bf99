// The settings file: any kelvo.ini is read without a crash and within bounds (the game
// count is capped by what the file can hold, the chosen game is one of them), and the
// game table written back and read again is the same.
#include "FuzzSupport.h"

#include "core/AppState.h"
#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/Settings.h"
#include "packages/GameSelection.h"

#include <cstdint>

namespace {

// Whether the entry can be written as a "Game<i>" value and read back unchanged.
bool survivesRoundTrip(const GameEntry &g)
{
    for (const QString &field : { g.Name, g.Path, g.Ini }) {
        for (QChar c : field) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == u'|')
                return false;
        }
    }
    const QString value = g.Name + u'|' + g.Path + u'|' + g.Ini + QStringLiteral("|False");
    return value.trimmed() == value && !value.startsWith(u'"') && !value.startsWith(u'\'') && value.size() < 2000;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = FuzzSupport::scratchDir() + QStringLiteral("/kelvo.ini");
    writeFileAtomically(path, bytes);

    AppState state;
    state.settingsPath = path;
    WindowSettings window;
    ReadSettingsFile(state, window);

    FUZZ_CHECK(!state.Language.isEmpty());
    FUZZ_CHECK(state.Games.size() <= bytes.count('\n') + bytes.count('\r') + 1);
    const int saved = savedChosenGame(state);
    FUZZ_CHECK(saved >= -1 && saved < state.Games.size());
    if (saved >= 0)
        FUZZ_CHECK(state.Games[saved].Checked);

    // Install the table with one game chosen, write it and read it again. The games'
    // folders do not exist, so choosing one reads nothing.
    bool comparable = true;
    QList<GameEntry> games;
    for (const GameEntry &g : std::as_const(state.Games)) {
        games.append({ g.Name, g.Path, g.Ini, false });
        comparable = comparable && survivesRoundTrip(g);
    }
    const int chosen = games.isEmpty() ? -1 : int(size % games.size());
    if (chosen >= 0)
        games[chosen].Checked = true;
    try {
        applyGameTable(state, games, chosen);
    } catch (const FileError &) {
        // A game folder named by the input may exist on this machine and be unreadable.
    }
    WriteSettingsFile(state, window);

    AppState again;
    again.settingsPath = path;
    WindowSettings window2;
    ReadSettingsFile(again, window2);
    FUZZ_CHECK(again.Games.size() == games.size());
    FUZZ_CHECK(savedChosenGame(again) == chosen);
    FUZZ_CHECK(again.SavedActiveGame == chosen);
    if (comparable) {
        FUZZ_CHECK(again.Games == games);
    }
    FUZZ_CHECK(window2.fixedBorder == window.fixedBorder);
    FUZZ_CHECK(window2.activeView == window.activeView);
    return 0;
}
