/*
 * Starts the Qt application, reads the command line, applies the style and shows the main window,
 * then runs the event loop until it ends. The settings folder is chosen before the style and the
 * state are set up.
 */
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/AppWindows.h"
#include "ui/CarbonStyle.h"
#include "ui/fMain.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kelvo_tool.Kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));

    // One option for trying Kelvo out: a settings folder other than the usual one.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Package list manager and script compiler front end"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configDir(
        QStringLiteral("config-dir"), QStringLiteral("Read and write kelvo.ini in <dir>."), QStringLiteral("dir"));
    parser.addOption(configDir);
    // For --help, --version or an unknown option this call ends the program itself.
    parser.process(app);
    if (parser.isSet(configDir))
        AppPaths::setConfigDirOverride(parser.value(configDir));

    applyCarbonStyle(app);

    // Locals are destroyed in reverse order, so the state outlives the window made from it.
    AppState state;
    const std::unique_ptr<TfrmMain> mainWindow = createAppWindows(state);
    mainWindow->show();
    return app.exec();
}
