// Choosing games in the real window, step by step: the cases where the list on screen and
// the game it belongs to once came apart and a game's package list was lost.
#include "compiler/ErrorListModel.h"
#include "core/AppState.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"
#include "ui/AppWindows.h"
#include "ui/Dialogs.h"
#include "ui/LogLineModel.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestGameChoice : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    QList<MessageRequest> m_asked;
    QList<MessageButton> m_answers;

    QString folder(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    QString ini(const char *game, const char *file) const
    {
        return folder(game) + QStringLiteral("/System/") + QLatin1String(file);
    }

    static QByteArray iniBytes(const QByteArray &packages)
    {
        QByteArray block;
        for (const QByteArray &p : packages.split(' '))
            block += "EditPackages=" + p + "\r\n";
        return "[Engine.Engine]\r\nX=1\r\n[Editor.EditorEngine]\r\n" + block + "[Other]\r\nY=2\r\n";
    }

    // Games given as "Name|folder|ini"; the folders hold INIs as written by makeIni.
    void writeSettings(const QStringList &games, int active, const QByteArray &extra = {})
    {
        QByteArray text = "[InstalledGames]\r\nNumGames=" + QByteArray::number(games.size())
            + "\r\nActiveGame=" + QByteArray::number(active) + "\r\n";
        for (int i = 0; i < games.size(); ++i) {
            const QStringList f = games[i].split(u'|');
            text += "Game" + QByteArray::number(i) + '=' + f[0].toUtf8() + '|' + folder(f[1].toLatin1().constData()).toUtf8()
                + '|' + f[2].toUtf8() + (i == active ? "|True\r\n" : "|False\r\n");
        }
        TestSupport::writeBytes(m_state->settingsPath, text + extra);
    }
    void makeIni(const char *game, const char *file, const QByteArray &packages)
    {
        QDir().mkpath(folder(game) + QStringLiteral("/System"));
        TestSupport::writeBytes(ini(game, file), iniBytes(packages));
    }
    std::unique_ptr<TfrmMain> start()
    {
        auto w = createAppWindows(*m_state);
        w->show();
        return w;
    }
    static void pick(TfrmMain *w, int index)
    {
        auto *box = w->findChild<QComboBox *>(QStringLiteral("cbGame"));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    static void clickGameRow(QTreeWidget *list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    }
    int questions() const
    {
        return int(std::count_if(
            m_asked.cbegin(), m_asked.cend(), [](const MessageRequest &r) { return r.kind == MessageKind::Question; }));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
        m_asked.clear();
        m_answers.clear();
        setMessageHandler([this](QWidget *, const MessageRequest &r) {
            m_asked.append(r);
            if (!m_answers.isEmpty() && r.buttons.size() > 1)
                return m_answers.takeFirst();
            return r.buttons.contains(MessageButton::Yes) ? MessageButton::Yes : MessageButton::OK;
        });
    }
    void cleanup()
    {
        setMessageHandler({});
        m_state.reset();
        m_dir.reset();
    }

    // Pick the game whose INI name is wrong, cancel Options, try to add, exit: the other
    // game's INI keeps its list, and the broken game says why its list is empty.
    void wrongIniGame_cannotTakeAnotherGamesList()
    {
        makeIni("A", "A.ini", "Core Engine MyMod");
        QDir().mkpath(folder("B") + QStringLiteral("/System"));
        writeSettings({ "A|A|A.ini", "B|B|Wrong.ini" }, 0);
        const QByteArray before = TestSupport::readBytes(ini("A", "A.ini"));
        auto w = start();

        pick(w.get(), 1);
        QCOMPARE(m_state->packages.count(), 0);
        auto *status = w->findChild<QLabel *>(QStringLiteral("lbListStatus"));
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().contains(QStringLiteral("Wrong.ini")), qPrintable(status->text()));
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), status->text());
        QVERIFY2(status->text().contains(QDir::toNativeSeparators(folder("B") + QStringLiteral("/System"))),
            qPrintable(status->text()));

        auto *options = w->optionsDialog();
        options->show();
        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbGame"))->currentIndex(), 1);
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnAdd"))->isEnabled());

        QVERIFY(w->close());
        QCOMPARE(questions(), 0);
        QCOMPARE(TestSupport::readBytes(ini("A", "A.ini")), before);
    }

    // Picking the chosen game again keeps its unsaved edits.
    void repickingTheChosenGame_keepsUnsavedEdits()
    {
        makeIni("A", "A.ini", "Core Engine MyMod");
        writeSettings({ "A|A|A.ini" }, 0);
        auto w = start();
        m_state->packages.removeAt(1);
        pick(w.get(), 0);
        QCOMPARE(questions(), 0);
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));
        QVERIFY(m_state->PackagesChanged());
    }

    // Leaving a changed list asks: Yes writes it to its own game's INI, No drops it,
    // Cancel stays. Either way the other game's list is never offered for saving.
    void switchingAwayFromAChangedList_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QByteArray>("aOnDisk");
        QTest::newRow("save") << MessageButton::Yes << true << QByteArray("Core MyMod");
        QTest::newRow("discard") << MessageButton::No << true << QByteArray("Core Engine MyMod");
        QTest::newRow("stay") << MessageButton::Cancel << false << QByteArray("Core Engine MyMod");
    }
    void switchingAwayFromAChangedList()
    {
        QFETCH(MessageButton, answer);
        QFETCH(bool, switched);
        QFETCH(QByteArray, aOnDisk);
        makeIni("A", "A.ini", "Core Engine MyMod");
        makeIni("C", "C.ini", "Core CMod");
        writeSettings({ "A|A|A.ini", "C|C|C.ini" }, 0);
        const QByteArray cBefore = TestSupport::readBytes(ini("C", "C.ini"));
        auto w = start();
        m_state->packages.removeAt(1);

        m_answers = { answer };
        pick(w.get(), 1);
        QCOMPARE(questions(), 1);
        QCOMPARE(m_asked.last().buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::No, MessageButton::Cancel }));
        QCOMPARE(TestSupport::readBytes(ini("A", "A.ini")), iniBytes(aOnDisk));
        QCOMPARE(m_state->SelectedGameIndex(), switched ? 1 : 0);
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cbGame"))->currentIndex(), switched ? 1 : 0);
        const QStringList shown = switched ? QStringList { "Core", "CMod" } : QStringList { "Core", "MyMod" };
        QCOMPARE(m_state->packages.names(), shown);

        m_asked.clear();
        m_answers = { MessageButton::No };
        QVERIFY(w->close());
        QCOMPARE(questions(), switched ? 0 : 1);
        QCOMPARE(TestSupport::readBytes(ini("C", "C.ini")), cBefore);
    }

    // Another program adds a package to the chosen game's INI (kelvo-make --add, an
    // editor): an unchanged list is read again at once, ticks kept by name, and the
    // status bar says so; nothing the window writes later loses the added line.
    void outsideChange_unchangedListIsReadAgain()
    {
        makeIni("A", "A.ini", "Core Engine MyMod");
        writeSettings({ "A|A|A.ini" }, 0);
        auto w = start();
        m_state->packages.setChecked(2, true);
        TestSupport::writeBytes(ini("A", "A.ini"), iniBytes("Core Engine PostBox MyMod"));
        QTRY_COMPARE(m_state->packages.names(), (QStringList { "Core", "Engine", "PostBox", "MyMod" }));
        QCOMPARE(m_state->packages.checkedNames(), QStringList { "MyMod" });
        QVERIFY(!m_state->PackagesChanged());
        QVERIFY2(
            w->statusBar()->currentMessage().contains(QStringLiteral("A.ini")), qPrintable(w->statusBar()->currentMessage()));

        m_state->packages.removeAt(1);
        m_answers = { MessageButton::Yes };
        QVERIFY(w->close());
        QCOMPARE(TestSupport::readBytes(ini("A", "A.ini")), iniBytes("Core PostBox MyMod"));
    }

    // A changed list is never written over newer bytes: the write asks, naming the
    // file, whether to read the INI again, write over it, or leave both.
    void outsideChange_changedListAsksBeforeWriting_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<bool>("closed");
        QTest::newRow("reload") << MessageButton::Yes << QByteArray("Core PostBox Engine MyMod")
                                << QByteArray("Core PostBox Engine MyMod") << false;
        QTest::newRow("overwrite") << MessageButton::No << QByteArray("Core MyMod") << QByteArray("Core MyMod") << true;
        QTest::newRow("cancel") << MessageButton::Cancel << QByteArray("Core PostBox Engine MyMod") << QByteArray("Core MyMod")
                                << false;
    }
    void outsideChange_changedListAsksBeforeWriting()
    {
        QFETCH(MessageButton, answer);
        QFETCH(QByteArray, onDisk);
        QFETCH(QByteArray, shown);
        QFETCH(bool, closed);
        makeIni("A", "A.ini", "Core Engine MyMod");
        writeSettings({ "A|A|A.ini" }, 0);
        auto w = start();
        m_state->packages.removeAt(1);
        TestSupport::writeBytes(ini("A", "A.ini"), iniBytes("Core PostBox Engine MyMod"));
        QTRY_VERIFY(w->statusBar()->currentMessage().contains(QStringLiteral("A.ini")));
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));

        m_answers = { MessageButton::Yes, answer }; // save the changed list? then: the file changed
        QCOMPARE(w->close(), closed);
        QCOMPARE(questions(), 2);
        const MessageRequest &asked = m_asked.last();
        QVERIFY2(asked.text.contains(QDir::toNativeSeparators(ini("A", "A.ini"))), qPrintable(asked.text));
        QCOMPARE(asked.buttons, (QList<MessageButton> { MessageButton::Yes, MessageButton::No, MessageButton::Cancel }));
        QCOMPARE(asked.captions.value(0), QStringLiteral("Reload"));
        QCOMPARE(asked.captions.value(1), QStringLiteral("Overwrite"));
        QCOMPARE(TestSupport::readBytes(ini("A", "A.ini")), iniBytes(onDisk));
        QCOMPARE(m_state->packages.names(), QString::fromLatin1(shown).split(u' '));
        if (!closed) {
            m_answers = { MessageButton::No };
            w->close();
        }
    }

    // The editor's own list in another section is named once and kept.
    void otherSectionsList_isNamedAndKept()
    {
        QDir().mkpath(folder("A") + QStringLiteral("/System"));
        const QByteArray before = "[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=MyMod\n"
                                  "[UnrealEd.UnrealEdEngine]\nEditPackages=Core\nEditPackages=UnrealEd\n";
        TestSupport::writeBytes(ini("A", "A.ini"), before);
        writeSettings({ "A|A|A.ini" }, 0);
        auto w = start();
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));
        auto *status = w->findChild<QLabel *>(QStringLiteral("lbListStatus"));
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("UnrealEd.UnrealEdEngine lists packages too; Kelvo keeps it as it is"));
        m_state->packages.removeAt(1);
        m_answers = { MessageButton::Yes };
        QVERIFY(w->close());
        QCOMPARE(TestSupport::readBytes(ini("A", "A.ini")),
            QByteArray("[Editor.EditorEngine]\nEditPackages=Core\n[UnrealEd.UnrealEdEngine]\nEditPackages=Core\nEditPackages="
                       "UnrealEd\n"));
    }

    // A changed list shows it (title and heading), saves with Ctrl+S, reverts after a
    // question whose default keeps the edits, and every question about it names the
    // game and its INI.
    void changedList_markedSavedRevertedAndNamed()
    {
        makeIni("A", "A.ini", "Core Engine MyMod");
        writeSettings({ "A|A|A.ini" }, 0);
        auto w = start();
        auto *heading = w->findChild<QLabel *>(QStringLiteral("lbPackages"));
        QVERIFY(!w->isWindowModified());
        QVERIFY(!heading->text().endsWith(u'*'));

        m_state->packages.removeAt(1);
        QVERIFY(w->isWindowModified());
        QVERIFY(heading->text().endsWith(QStringLiteral(" *")));
        auto *save = w->findChild<QAction *>(QStringLiteral("mnuSaveList"));
        QVERIFY(save->isEnabled());
        QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        save->trigger();
        QCOMPARE(TestSupport::readBytes(ini("A", "A.ini")), iniBytes("Core MyMod"));
        QVERIFY(!w->isWindowModified());
        QVERIFY(!save->isEnabled());

        m_state->packages.removeAt(0);
        auto *revert = w->findChild<QAction *>(QStringLiteral("mnuRevertList"));
        m_answers = { MessageButton::No };
        revert->trigger();
        QCOMPARE(m_state->packages.names(), QStringList { "MyMod" });
        QCOMPARE(m_asked.last().defaultButton, MessageButton::No);
        m_answers = { MessageButton::Yes };
        revert->trigger();
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));
        QVERIFY(!w->isWindowModified());

        m_state->packages.removeAt(0);
        m_asked.clear();
        m_answers = { MessageButton::Cancel };
        QVERIFY(!w->close());
        QVERIFY2(m_asked.last().text.contains(QStringLiteral("A: ") + QDir::toNativeSeparators(ini("A", "A.ini"))),
            qPrintable(m_asked.last().text));
        m_answers = { MessageButton::No };
        QVERIFY(w->close());
    }

    // While a run lasts the button is Stop, and a screen reader hears that; closing the
    // window asks first, and keeping on compiling keeps the window.
    void runningCompile_stopIsNamedAndClosingAsks()
    {
        makeIni("A", "A.ini", "Core MyMod");
        writeSettings({ "A|A|A.ini" }, 0, "[Packages]\r\nNumPkg=2\r\nPackage1=MyMod,True\r\n");
        const QString system = folder("A") + QStringLiteral("/System");
        QVERIFY(TestSupport::installStandInCompiler(system + QStringLiteral("/ucc")));
        TestSupport::writeBytes(system + QStringLiteral("/ucc-standin.ini"), "hang=1\n");
        TestSupport::writeBytes(system + QStringLiteral("/MyMod.u"), "mine");
        QVERIFY(QDir().mkpath(folder("A") + QStringLiteral("/MyMod/Classes")));
        auto w = start();
        auto *compile = w->findChild<QPushButton *>(QStringLiteral("btnCompile"));
        QSignalSpy done(w.get(), &TfrmMain::compileFinished);
        m_answers = { MessageButton::Yes };
        w->CompileCommand();
        QVERIFY(w->isCompiling());
        QCOMPARE(compile->accessibleName(), compile->text().remove(u'&'));
        QCOMPARE(compile->accessibleName(), QStringLiteral("Stop"));

        m_asked.clear();
        m_answers = { MessageButton::No };
        QVERIFY(!w->close());
        QVERIFY(w->isCompiling());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].defaultButton, MessageButton::No);

        m_answers = { MessageButton::Yes };
        w->close();
        QVERIFY(done.wait(60000));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(TestSupport::readBytes(system + QStringLiteral("/MyMod.u")), QByteArray("mine")); // put back
        QCOMPARE(compile->accessibleName(), QStringLiteral("Compile"));
    }

    // Games A, B, C with B chosen: deleting A and applying keeps B, now the first row;
    // reopening the dialog selects B's row, and Apply again still keeps B.
    void deletingAnotherGame_keepsTheChosenOne()
    {
        makeIni("A", "A.ini", "Core AMod");
        makeIni("B", "B.ini", "Core BMod");
        makeIni("C", "C.ini", "Core CMod");
        writeSettings({ "A|A|A.ini", "B|B|B.ini", "C|C|C.ini" }, 1);
        auto w = start();
        m_state->packages.setChecked(1, true);
        auto *options = w->optionsDialog();
        auto *list = options->findChild<QTreeWidget *>(QStringLiteral("GameList"));
        options->show();
        clickGameRow(list, 0);
        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        QCOMPARE(m_state->GamePath(), folder("B"));
        QCOMPARE(m_state->SelectedGameIndex(), 0);
        QCOMPARE(m_state->packages.checkedNames(), QStringList { "BMod" });

        options->show();
        QCOMPARE(list->indexOfTopLevelItem(list->selectedItems().value(0)), 0);
        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        QCOMPARE(m_state->GamePath(), folder("B"));
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "BMod" }));
        QCOMPARE(m_state->systemDir(), folder("B") + QStringLiteral("/System"));
    }

    // A compile whose INI rewrite is refused stops before anything else: the previous
    // run's log and errors stay on show.
    void compileWithRefusedIniWrite_keepsThePreviousLog()
    {
        makeIni("A", "A.ini", "Core MyMod");
        writeSettings({ "A|A|A.ini" }, 0,
            "[Compiler]\r\nbBackup=True\r\n[Packages]\r\nNumPkg=2\r\nPackage0=Core,False\r\nPackage1=MyMod,True\r\n");
        const QString system = folder("A") + QStringLiteral("/System");
        QVERIFY(TestSupport::installStandInCompiler(system + QStringLiteral("/ucc")));
        TestSupport::writeBytes(system + QStringLiteral("/bad.log"),
            "Log: Log file open, 01/02/25 10:00:00\nError: ..\\MyMod\\Classes\\M.uc(3) : Error, Missing ';'\n");
        TestSupport::writeBytes(system + QStringLiteral("/ucc-standin.ini"), "log=bad.log\nexit=1\n");
        auto w = start();
        QSignalSpy done(w.get(), &TfrmMain::compileFinished);
        w->CompileCommand();
        QVERIFY(done.wait(60000));
        const int logLines = w->logModel()->rowCount();
        const int errorRows = w->errorModel()->count();
        QVERIFY(logLines > 0 && errorRows > 0);

        m_state->packages.move(0, 1);
        QVERIFY(QDir().mkpath(ini("A", "A.ini") + QStringLiteral(".backup"))); // the backup cannot be written
        m_asked.clear();
        w->CompileCommand();
        QVERIFY(!w->isCompiling());
        QCOMPARE(m_asked.last().kind, MessageKind::Critical);
        QCOMPARE(w->logModel()->rowCount(), logLines);
        QCOMPARE(w->errorModel()->count(), errorRows);
        QVERIFY(m_state->PackagesChanged());

        // Another game's list takes the last run's errors and log with it.
        makeIni("C", "C.ini", "Core CMod");
        applyGameTable(
            *m_state, { m_state->Games[0], GameEntry { QStringLiteral("C"), folder("C"), QStringLiteral("C.ini"), false } }, 0);
        m_answers = { MessageButton::No };
        pick(w.get(), 1);
        QCOMPARE(m_state->SelectedGameIndex(), 1);
        QCOMPARE(w->errorModel()->count(), 0);
        QCOMPARE(w->logModel()->rowCount(), 0);
    }

    // Every control a user can reach has a name a screen reader can say.
    void everyControlHasAnAccessibleName()
    {
        makeIni("A", "A.ini", "Core MyMod");
        writeSettings({ "A|A|A.ini" }, 0, "[Main]\r\nbShowLog=true\r\n");
        auto w = start();
        QStringList nameless;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (c->focusPolicy() == Qt::NoFocus || !c->isVisibleTo(w.get()) || c->inherits("QScrollBar"))
                continue;
            // A name of its own, or a text of more than a sign ("+", "<" say nothing).
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
            if (c->accessibleName().isEmpty() && (!a || a->text(QAccessible::Name).trimmed().size() < 2))
                nameless.append(c->objectName() + u':' + QLatin1String(c->metaObject()->className()));
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u' ')));
    }

    // The keyboard does what the buttons do; a package dragged to another place moves.
    void keysAndDragging_moveRemoveAndCompile()
    {
        makeIni("A", "A.ini", "Core Engine MyMod");
        writeSettings({ "A|A|A.ini" }, 0, "[Packages]\r\nNumPkg=3\r\nPackage2=MyMod,True\r\n");
        auto w = start();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *list = w->findChild<QListView *>(QStringLiteral("FileList"));
        list->setFocus();
        m_state->packages.setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod", "Engine" }));
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "Engine", "MyMod" }));

        // Dragged: the model gets the row and its new place, and the tick goes along.
        QMimeData *data = m_state->packages.mimeData({ m_state->packages.index(2) });
        QVERIFY(!m_state->packages.dropMimeData(data, Qt::MoveAction, 0, 0, {}));
        delete data;
        QCOMPARE(m_state->packages.names(), (QStringList { "MyMod", "Core", "Engine" }));
        QCOMPARE(m_state->packages.checkedNames(), QStringList { "MyMod" });
        QVERIFY(list->dragEnabled());

        m_state->packages.setCurrentRow(2);
        m_answers = { MessageButton::Yes };
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(m_state->packages.names(), (QStringList { "MyMod", "Core" }));

        m_asked.clear();
        m_answers = { MessageButton::No };
        QTest::keyClick(list, Qt::Key_F7);
        QCOMPARE(questions(), 1); // the compile question, answered No
        QVERIFY(!w->isCompiling());
    }

    // Compile names the files it deletes, and deletes a compiled package without
    // sources (it cannot be rebuilt) only when the user confirms that one by name.
    void compile_namesTheFilesAndAsksForPackagesWithoutSources_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::newRow("kept") << MessageButton::No;
        QTest::newRow("deleted") << MessageButton::Yes;
    }
    void compile_namesTheFilesAndAsksForPackagesWithoutSources()
    {
        QFETCH(MessageButton, answer);
        makeIni("A", "A.ini", "Core Fire MyMod");
        writeSettings({ "A|A|A.ini" }, 0, "[Packages]\r\nNumPkg=3\r\nPackage1=Fire,True\r\nPackage2=MyMod,True\r\n");
        const QString system = folder("A") + QStringLiteral("/System");
        QVERIFY(TestSupport::installStandInCompiler(system + QStringLiteral("/ucc")));
        // The stand-in builds what has no compiled file, as ucc make does.
        TestSupport::writeBytes(system + QStringLiteral("/ucc-standin.ini"), "built=Fire,MyMod\n");
        TestSupport::writeBytes(system + QStringLiteral("/Fire.u"), "stock");
        TestSupport::writeBytes(system + QStringLiteral("/MyMod.u"), "mine");
        QVERIFY(QDir().mkpath(folder("A") + QStringLiteral("/MyMod/Classes")));
        auto w = start();
        m_answers = { MessageButton::Yes, answer };
        QSignalSpy done(w.get(), &TfrmMain::compileFinished);
        w->CompileCommand();
        QVERIFY(done.wait(60000));
        QCOMPARE(m_asked[0].kind, MessageKind::Question);
        QVERIFY2(m_asked[0].text.contains(QStringLiteral("Fire.u, MyMod.u")), qPrintable(m_asked[0].text));
        QVERIFY2(m_asked[1].text.startsWith(QStringLiteral("Fire ")), qPrintable(m_asked[1].text));
        QCOMPARE(questions(), 2); // MyMod has sources: not asked about
        // Kept: the compiler does not touch it. Deleted: built anew.
        QCOMPARE(TestSupport::readBytes(system + QStringLiteral("/Fire.u")),
            answer == MessageButton::No ? QByteArray("stock") : QByteArray("stand-in package Fire\n"));
        QCOMPARE(TestSupport::readBytes(system + QStringLiteral("/MyMod.u")), QByteArray("stand-in package MyMod\n"));
        // The question that loses a stock package's file has No as its default.
        QCOMPARE(m_asked[1].defaultButton, MessageButton::No);
    }

    // Tick changed packages says what it did in the status bar.
    void tickChanged_saysHowManyItTicked()
    {
        makeIni("A", "A.ini", "Core MyMod Other");
        writeSettings({ "A|A|A.ini" }, 0);
        QDir().mkpath(folder("A") + QStringLiteral("/MyMod/Classes"));
        TestSupport::writeBytes(folder("A") + QStringLiteral("/MyMod/Classes/M.uc"), "class M extends Actor;\r\n");
        auto w = start();
        auto *action = w->findChild<QAction *>(QStringLiteral("mnuTickChanged"));
        action->trigger();
        QCOMPARE(m_state->packages.checkedNames(), QStringList { "MyMod" });
        QVERIFY2(w->statusBar()->currentMessage().contains(u'1'), qPrintable(w->statusBar()->currentMessage()));
        TestSupport::writeBytes(folder("A") + QStringLiteral("/System/MyMod.u"), "newer than the source");
        QFile(folder("A") + QStringLiteral("/System/MyMod.u"))
            .setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        action->trigger();
        QCOMPARE(m_state->packages.checkedCount(), 0);
        QCOMPARE(w->statusBar()->currentMessage(), UiText::defaultText(QStringLiteral("NoneChanged")));
    }
};

QTEST_MAIN(TestGameChoice)
#include "tst_gamechoice.moc"
