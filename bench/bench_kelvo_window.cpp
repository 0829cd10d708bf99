// Kelvo's start-up as the program entry runs it (style, state, the main window with its
// dialogs), ending the moment the main window has been shown and painted. With
// --compile it then compiles (every question answered Yes) and ends once the outcome
// is painted: the error list on its page and the log on its page. The parent measures
// the process.
#include "compiler/ErrorListModel.h"
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/AppWindows.h"
#include "ui/CarbonStyle.h"
#include "ui/Dialogs.h"
#include "ui/fMain.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString g_report;

// Ends the process at once; with --report FILE, first writes its peak resident memory
// (VmHWM, KiB) there. The parent cannot take it from wait4(): a child started with
// posix_spawn inherits the parent's high-water mark.
[[noreturn]] void finish(int status)
{
    if (!g_report.isEmpty()) {
        QFile in(QStringLiteral("/proc/self/status"));
        QFile out(g_report);
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            for (const QByteArray &line : in.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    out.write(line.mid(6).trimmed().split(' ').value(0));
            }
        }
        out.close();
    }
    std::_Exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    QString configDir;
    bool compile = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config-dir") == 0 && i + 1 < argc)
            configDir = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--compile") == 0)
            compile = true;
        else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            g_report = QString::fromLocal8Bit(argv[++i]);
    }
    if (configDir.isEmpty()) {
        std::fprintf(stderr, "usage: bench_kelvo_window --config-dir DIR [--compile] [--report FILE]\n");
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    AppPaths::setConfigDirOverride(configDir);
    applyCarbonStyle(app);

    AppState state;
    const std::unique_ptr<TfrmMain> window = createAppWindows(state);
    TfrmMain &mainWindow = *window;
    mainWindow.show();

    if (!compile) {
        QTimer::singleShot(0, &mainWindow, [&mainWindow] {
            mainWindow.grab();
            finish(0);
        });
        return app.exec();
    }

    setMessageHandler([](QWidget *, const MessageRequest &request) {
        return request.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
    });
    QObject::connect(&mainWindow, &TfrmMain::compileFinished, &mainWindow, [&mainWindow] {
        auto *pages = mainWindow.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        mainWindow.grab();
        pages->setCurrentIndex(1);
        mainWindow.grab();
        finish(mainWindow.errorModel()->rowCount() > 1 ? 0 : 3);
    });
    QTimer::singleShot(0, &mainWindow, [&mainWindow] {
        mainWindow.grab();
        mainWindow.CompileCommand();
        if (!mainWindow.isCompiling())
            finish(4);
    });
    return app.exec();
}
