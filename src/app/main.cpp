#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/CarbonStyle.h"
#include "ui/fAbout.h"
#include "ui/fMain.h"

#if __has_include("ui/fAddPkg.h")
#include "ui/fAddPkg.h"
#define KELVO_HAVE_ADDPKG 1
#endif
#if __has_include("ui/fPkgFlags.h")
#include "ui/fPkgFlags.h"
#define KELVO_HAVE_PKGFLAGS 1
#endif
#if __has_include("ui/fOptions.h")
#include "ui/fOptions.h"
#define KELVO_HAVE_OPTIONS 1
#endif

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));

    // One option for trying Kelvo out: a settings folder other than the usual one.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Package list manager and script compiler front end"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Read and write kelvo.ini in <dir>."), QStringLiteral("dir"));
    parser.addOption(configDir);
    parser.process(app);
    if (parser.isSet(configDir))
        AppPaths::setConfigDirOverride(parser.value(configDir));

    ApplyCarbonStyle(app);

    AppState state;
    // Creating the main window reads the settings and loads the saved game; the
    // dialogs come after it, and showing it fills the game lists and the language.
    TfrmMain mainWindow(state);
    MainDialogs dialogs;
#ifdef KELVO_HAVE_ADDPKG
    dialogs.addPkg = new TfrmAddPkg(state, &mainWindow);
#endif
#ifdef KELVO_HAVE_PKGFLAGS
    dialogs.pkgFlags = new TfrmPkgFlags(state, &mainWindow);
#endif
    dialogs.about = new TfrmAbout(&mainWindow);
#ifdef KELVO_HAVE_OPTIONS
    dialogs.options = new TfrmOptions(state, [&mainWindow] { return mainWindow.windowSettings(); }, &mainWindow);
#endif
    mainWindow.setDialogs(dialogs);
    mainWindow.show();
    return app.exec();
}
