// Takes the pictures of the real windows that the documentation shows, on a sample game
// prepared by scripts/demo.sh: the main window with the log panel closed, then after a
// compile (which must fail, so the panel opens) with the error list and the log, the
// About box, then the list changed and not saved yet, with the list's menu open. Every question is answered Yes, so this program
// insists on a settings folder of its own and is never installed.
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/AppWindows.h"
#include "ui/CarbonStyle.h"
#include "ui/Dialogs.h"
#include "ui/fMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

bool savePicture(QWidget *widget, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    if (widget->grab().save(path))
        return true;
    std::fprintf(stderr, "kelvo-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("config-dir"), QStringLiteral("The sample game's settings folder."));
    parser.addPositionalArgument(QStringLiteral("out-dir"), QStringLiteral("Where the pictures go."));
    parser.process(app);
    if (parser.positionalArguments().size() != 2) {
        std::fprintf(stderr, "usage: kelvo-screenshots CONFIG-DIR OUT-DIR\n");
        return 2;
    }
    AppPaths::setConfigDirOverride(parser.positionalArguments().at(0));
    const QString folder = parser.positionalArguments().at(1);
    QDir().mkpath(folder);
    applyCarbonStyle(app);

    AppState state;
    const std::unique_ptr<TfrmMain> mainWindow = createAppWindows(state);
    TfrmMain *w = mainWindow.get();
    setMessageHandler([](QWidget *, const MessageRequest &request) {
        return request.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
    });
    QObject::connect(w, &TfrmMain::compileFinished, w, [w, folder, &state] {
        auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        bool ok = savePicture(w, folder, QStringLiteral("main-errors.png"));
        pages->setCurrentIndex(1);
        ok = savePicture(w, folder, QStringLiteral("main-log.png")) && ok;
        pages->setCurrentIndex(0);
        auto *about = w->findChild<QDialog *>(QStringLiteral("TfrmAbout"));
        if (about) {
            about->show();
            ok = savePicture(about, folder, QStringLiteral("about.png")) && ok;
            about->hide();
        }
        // BrokenMod one place up: the list is marked as changed until it is saved.
        state.packages.setCurrentRow(3);
        w->MovePackageUp();
        auto *list = w->findChild<QListView *>(QStringLiteral("FileList"));
        auto *menu = w->findChild<QMenu *>(QStringLiteral("popupFileList"));
        const QPoint at = list->visualRect(state.packages.index(2)).center();
        w->PreparePackageMenu(Qt::RightButton, at);
        menu->popup(list->viewport()->mapToGlobal(at));
        // The heading's changed mark is laid out by the event loop.
        QTimer::singleShot(200, w, [w, menu, folder, ok]() mutable {
            QPixmap shot = w->grab();
            {
                QPainter painter(&shot);
                painter.drawPixmap(w->mapFromGlobal(menu->pos()), menu->grab());
            }
            menu->hide();
            const QString path = QDir(folder).filePath(QStringLiteral("main-changed.png"));
            if (!shot.save(path)) {
                std::fprintf(stderr, "kelvo-screenshots: cannot write %s\n", qPrintable(path));
                ok = false;
            }
            QCoreApplication::exit(ok ? 0 : 1);
        });
    });
    w->show();
    QTimer::singleShot(0, w, [w, folder] {
        if (!savePicture(w, folder, QStringLiteral("main-closed.png")))
            QCoreApplication::exit(1);
        w->CompileCommand();
        if (!w->isCompiling())
            QCoreApplication::exit(1);
    });
    return app.exec();
}
