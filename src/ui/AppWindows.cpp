/*
 * Creates the main window and gives it the functions that make its dialogs on demand.
 */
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
    // The makers outlive this function, so they capture the plain pointer; the unique_ptr itself
    // is returned to the caller.
    TfrmMain *w = mainWindow.get();
    DialogMakers makers;
    makers.addPkg = [&state, w] { return new TfrmAddPkg(state, w); };
    makers.pkgFlags = [&state, w] { return new TfrmPkgFlags(state, w); };
    makers.about = [w] { return new TfrmAbout(w); };
    makers.options = [&state, w] {
        return new TfrmOptions(
            state, [w] { return w->windowSettings(); }, w);
    };
    w->setDialogMakers(std::move(makers));
    return mainWindow;
}
