#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/CarbonStyle.h"
#include "ui/fAbout.h"
#include "ui/fAddPkg.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fPkgFlags.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

bool savePicture(QWidget *widget, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    if (widget->grab().save(path))
        return true;
    std::fprintf(stderr, "kelvo: cannot write %s\n", qPrintable(path));
    return false;
}

// Pictures of the real windows for the documentation: the main window with the log
// panel closed, then after a compile (which must fail, so the panel opens) with the
// error list and the log, then the About box. Every question is answered Yes.
void takeScreenshots(TfrmMain &mainWindow, TfrmAbout *about, const QString &folder)
{
    QDir().mkpath(folder);
    setMessageHandler([](QWidget *, const MessageRequest &request) {
        return request.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
    });
    QObject::connect(&mainWindow, &TfrmMain::compileFinished, &mainWindow, [&mainWindow, about, folder] {
        auto *pages = mainWindow.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        bool ok = savePicture(&mainWindow, folder, QStringLiteral("main-errors.png"));
        pages->setCurrentIndex(1);
        ok = savePicture(&mainWindow, folder, QStringLiteral("main-log.png")) && ok;
        pages->setCurrentIndex(0);
        about->show();
        ok = savePicture(about, folder, QStringLiteral("about.png")) && ok;
        about->hide();
        QCoreApplication::exit(ok ? 0 : 1);
    });
    QTimer::singleShot(0, &mainWindow, [&mainWindow, folder] {
        if (!savePicture(&mainWindow, folder, QStringLiteral("main-closed.png")))
            QCoreApplication::exit(1);
        mainWindow.CompileCommand();
        if (!mainWindow.isCompiling())
            QCoreApplication::exit(1);
    });
}

} // namespace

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
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Read and write kelvo.ini in <dir>."), QStringLiteral("dir"));
    parser.addOption(configDir);
    QCommandLineOption screenshots(QStringLiteral("screenshots"), QStringLiteral("Save pictures of the windows in <dir>."),
                                   QStringLiteral("dir"));
    screenshots.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshots);
    parser.process(app);
    if (parser.isSet(configDir))
        AppPaths::setConfigDirOverride(parser.value(configDir));

    ApplyCarbonStyle(app);

    AppState state;
    // Creating the main window reads the settings and loads the saved game; the
    // dialogs come after it, and showing it fills the game lists and the language.
    TfrmMain mainWindow(state);
    MainDialogs dialogs;
    dialogs.addPkg = new TfrmAddPkg(state, &mainWindow);
    dialogs.pkgFlags = new TfrmPkgFlags(state, &mainWindow);
    dialogs.about = new TfrmAbout(&mainWindow);
    dialogs.options = new TfrmOptions(state, [&mainWindow] { return mainWindow.windowSettings(); }, &mainWindow);
    mainWindow.setDialogs(dialogs);
    mainWindow.show();
    if (parser.isSet(screenshots))
        takeScreenshots(mainWindow, dialogs.about, parser.value(screenshots));
    return app.exec();
}
