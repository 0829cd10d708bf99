#include "ui/AppWindows.h"

#include "core/AppState.h"
#include "ui/fAbout.h"
#include "ui/fAddPkg.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fPkgFlags.h"

std::unique_ptr<TfrmMain> createAppWindows(AppState &state)
{
    auto mainWindow = std::make_unique<TfrmMain>(state);
    TfrmMain *w = mainWindow.get();
    MainDialogs dialogs;
    dialogs.addPkg = new TfrmAddPkg(state, w);
    dialogs.pkgFlags = new TfrmPkgFlags(state, w);
    dialogs.about = new TfrmAbout(w);
    dialogs.options = new TfrmOptions(
        state, [w] { return w->windowSettings(); }, w);
    w->setDialogs(dialogs);
    return mainWindow;
}
