// Takes the pictures of the real windows that the documentation shows, on a sample game
// prepared by scripts/demo.sh: the main window with the log panel closed once the order
// check has marked the list, the question before the compile about the order (answered
// Compile anyway), then after the compile (which must fail, so the panel opens) the error
// list with an error's source under it and the log, the About box, then the list changed and not saved yet, with the
// list's menu open. Every other question is answered Yes, so this program insists on a
// settings folder of its own and is never installed.
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "ui/AppWindows.h"
#include "ui/CarbonStyle.h"
#include "ui/Dialogs.h"
#include "ui/OrderDoctor.h"
#include "ui/fAbout.h"
#include "ui/fMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

bool savePicture(QWidget *widget, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    if (widget->grab().save(path))
        return true;
    std::fprintf(stderr, "kelvo-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// The window with a dialog of it drawn where it stands; a dialog wider than the window
// widens the picture, on the window's own ground.
bool saveWithDialog(QWidget *window, QWidget *dialog, const QString &folder, const QString &name)
{
    const QRect windowRect(QPoint(0, 0), window->size());
    const QRect dialogRect(window->mapFromGlobal(dialog->pos()), dialog->size());
    const QRect all = windowRect.united(dialogRect);
    QPixmap shot(all.size());
    shot.fill(window->palette().color(QPalette::Window).darker(130));
    {
        QPainter painter(&shot);
        painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window->grab());
        painter.drawPixmap(dialogRect.topLeft() - all.topLeft(), dialog->grab());
    }
    const QString path = QDir(folder).filePath(name);
    if (shot.save(path))
        return true;
    std::fprintf(stderr, "kelvo-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// Answers every question Yes (or OK); the question about the order is shown for real,
// pictured over the window and answered Compile anyway, so the compile shows its errors.
void answerQuestions(TfrmMain *w, const QString &folder, bool *ok)
{
    setMessageHandler([w, folder, ok](QWidget *parent, const MessageRequest &request) {
        if (!request.captions.contains(QStringLiteral("Compile anyway")))
            return request.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
        // This handler goes while it runs: what it needs afterwards is copied first.
        TfrmMain *const window = w;
        bool *const allSaved = ok;
        const QString folderCopy = folder;
        setMessageHandler({});
        QTimer::singleShot(300, window, [w = window, folder = folderCopy, ok = allSaved] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box) {
                *ok = false;
                return;
            }
            *ok = saveWithDialog(w, box, folder, QStringLiteral("main-order.png")) && *ok;
            for (QPushButton *button : box->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Compile anyway"))
                    button->click();
            }
        });
        const MessageButton answer = showMessage(parent, request);
        answerQuestions(window, folderCopy, allSaved);
        return answer;
    });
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
    bool ok = true;
    answerQuestions(w, folder, &ok);
    QObject::connect(w, &TfrmMain::compileFinished, w, [w, folder, &state, &ok] {
        auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // The error selected: its source under the list.
        auto *errors = w->findChild<QTreeView *>(QStringLiteral("ErrorList"));
        errors->setCurrentIndex(errors->model()->index(1, 0));
        ok = savePicture(w, folder, QStringLiteral("main-errors.png")) && ok;
        pages->setCurrentIndex(1);
        ok = savePicture(w, folder, QStringLiteral("main-log.png")) && ok;
        pages->setCurrentIndex(0);
        if (QDialog *about = w->aboutDialog()) {
            about->show();
            ok = savePicture(about, folder, QStringLiteral("about.png")) && ok;
            about->hide();
        }
        // BrokenMod one place up: the list is marked as changed until it is saved.
        state.packages.setCurrentRow(3);
        w->MovePackageUp();
        auto *list = w->findChild<QListView *>(QStringLiteral("FileList"));
        auto *menu = w->findChild<QMenu *>(QStringLiteral("popupFileList"));
        const QPoint at = list->visualRect(list->model()->index(2, 0)).center();
        w->PreparePackageMenu(Qt::RightButton, at);
        menu->popup(list->viewport()->mapToGlobal(at));
        // The heading's changed mark is laid out by the event loop.
        QTimer::singleShot(200, w, [w, menu, folder, &ok] {
            ok = saveWithDialog(w, menu, folder, QStringLiteral("main-changed.png")) && ok;
            menu->hide();
            QCoreApplication::exit(ok ? 0 : 1);
        });
    });
    w->show();
    // Once the order check has marked the list.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&w->orderDoctor()->watch(), &PackageWatch::checked, w, [w, folder, once] {
        QObject::disconnect(*once);
        QTimer::singleShot(100, w, [w, folder] {
            if (!savePicture(w, folder, QStringLiteral("main-closed.png")))
                QCoreApplication::exit(1);
            w->CompileCommand();
            if (!w->isCompiling())
                QCoreApplication::exit(1);
        });
    });
    return app.exec();
}
