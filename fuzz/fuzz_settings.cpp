// The settings file: any kelvo.ini is read without a crash and within bounds (the game
// count is capped by what the file can hold, the chosen game is one of them), and the
// game table written back and read again is the same.
#include "FuzzSupport.h"

#include "core/AppState.h"
#include "core/AtomicFile.h"
#include "core/Settings.h"

#include <cstdint>

namespace {

// Whether the entry can be written as a "Game<i>" value and read back unchanged.
bool survivesRoundTrip(const GameEntry &g)
{
    for (const QString &field : {g.Name, g.Path, g.Ini}) {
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
    FUZZ_CHECK(state.SelectedGameIndex >= -1 && state.SelectedGameIndex < state.Games.size());
    if (state.SelectedGameIndex >= 0)
        FUZZ_CHECK(state.Games[state.SelectedGameIndex].Checked);

    // Write the table back through the editor rows and read it again.
    GameEditorState editor;
    bool comparable = true;
    for (const GameEntry &g : std::as_const(state.Games)) {
        editor.rows.append({g.Name, g.Path, g.Ini, {}});
        comparable = comparable && survivesRoundTrip(g);
    }
    const int chooser = state.Games.isEmpty() ? -1 : int(size % state.Games.size());
    WriteSettingsFile(state, window, editor, chooser);

    AppState again;
    again.settingsPath = path;
    WindowSettings window2;
    ReadSettingsFile(again, window2);
    FUZZ_CHECK(again.Games.size() == editor.rows.size());
    FUZZ_CHECK(again.SelectedGameIndex == chooser);
    FUZZ_CHECK(again.SavedActiveGame == chooser);
    if (comparable) {
        FUZZ_CHECK(again.Games == state.Games);
    }
    FUZZ_CHECK(window2.fixedBorder == window.fixedBorder);
    FUZZ_CHECK(window2.activeView == window.activeView);
    return 0;
}
