/*
 * Drives the Add Package dialog as a user would, by typing, clicking and picking, against a
 * temporary game folder that lists Core and MyMod. Before a test, init builds a new folder, state
 * and dialog and installs a message handler that records what is shown and replies from a prepared
 * list. The tests then compare three results: the messages, the package list with its changed
 * flag, and the files on disk. Answers must be queued before OK is pressed, because the handler
 * replies while the click is still being handled.
 */
#include "core/AppState.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/fAddPkg.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers every message through the seam and remembers what was shown.
struct MessageLog {
    QList<MessageRequest> shown;
    QList<MessageButton> answers; // for questions, in order; No once they run out

    // Lets a test compare all the messages in one go, so an unexpected extra message fails it as
    // well as a wrong one.
    QStringList texts() const
    {
        QStringList out;
        for (const MessageRequest &r : shown)
            out.append(r.text);
        return out;
    }
};

} // namespace

class TestAddPkg : public QObject
{
    Q_OBJECT
private:
    // Members are destroyed in reverse order: the dialog goes before the state it was given by
    // reference, and the folder goes last.
    std::unique_ptr<QTemporaryDir> m_game;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TfrmAddPkg> m_dialog;
    MessageLog m_messages;

    QLineEdit *name() const { return m_dialog->findChild<QLineEdit *>(QStringLiteral("txtPkgName")); }
    // Searches by the abstract base class, so the same helper finds both push buttons and tool
    // buttons.
    QAbstractButton *button(const char *objectName) const
    {
        return m_dialog->findChild<QAbstractButton *>(QLatin1String(objectName));
    }

    // Shows the dialog first, since showing it empties the name. The keys are therefore the whole
    // name, and an empty text presses none. A failed check here leaves only this helper, not the
    // test that called it.
    void typeAndPressOK(const QString &text)
    {
        m_dialog->show();
        QVERIFY(m_dialog->isVisible());
        QTest::keyClicks(name(), text);
        QTest::mouseClick(button("btnOK"), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        m_game = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        // The two names become the package list, but no folders are made for them: the game folder
        // holds only System at the start.
        TestSupport::chooseGame(*m_state, m_game->path(), { QStringLiteral("Core"), QStringLiteral("MyMod") });
        for (int i = 5; i <= 9; ++i)
            m_state->ui.set(QStringLiteral("Msg%1").arg(i), QStringLiteral("M%1").arg(i));
        m_state->ui.set(QStringLiteral("OK"), QStringLiteral("OK"));
        m_state->ui.set(QStringLiteral("Yes"), QStringLiteral("Yes"));
        m_state->ui.set(QStringLiteral("No"), QStringLiteral("No"));
        m_state->ui.setLoaded(true);
        m_messages = {};
        setMessageHandler([this](QWidget *, const MessageRequest &r) {
            m_messages.shown.append(r);
            // A message that offers no Yes is a plain notice and uses up no prepared answer.
            if (!r.buttons.contains(MessageButton::Yes))
                return MessageButton::OK;
            return m_messages.answers.isEmpty() ? MessageButton::No : m_messages.answers.takeFirst();
        });
        setFileDialogHandler({});
        // Built last, when the texts, the package list and the handlers it may call are in place.
        m_dialog = std::make_unique<TfrmAddPkg>(*m_state, nullptr);
    }

    void cleanup()
    {
        // The dialog has to go before the next init replaces the state it refers to.
        m_dialog.reset();
        setMessageHandler({});
        // The browse test's handler holds references to that test's local variables, so it must
        // not outlive the test.
        setFileDialogHandler({});
    }

    void layout_namesAndTexts()
    {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Add Package..."));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbPkgName"))->text(), QStringLiteral("Package Name:"));
        QCOMPARE(button("btnBrowse")->text(), QStringLiteral("..."));
        QCOMPARE(button("btnBrowse")->toolTip(), QStringLiteral("Browse for existing package"));
        QCOMPARE(button("btnOK")->text(), QStringLiteral("OK"));
        QCOMPARE(button("btnCancel")->text(), QStringLiteral("Cancel"));
        // Only a lower limit, so longer texts or another font may make the dialog larger.
        QVERIFY(m_dialog->width() >= 301 && m_dialog->height() >= 105);
        QCOMPARE(m_dialog->findChild<QComboBox *>(QStringLiteral("cbParent"))->accessibleName(),
            QStringLiteral("Parent class of the new class"));
    }

    void show_emptiesTheName()
    {
        // The dialog is hidden and shown again, not rebuilt, so text from a cancelled visit would
        // still be there if showing did not clear it.
        m_dialog->show();
        QTest::keyClicks(name(), QStringLiteral("Leftover"));
        m_dialog->reject();
        m_dialog->show();
        QCOMPARE(name()->text(), QString());
    }

    void rejectedName_warnsAndStaysOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("already listed") << "MyMod"
                                        << "M5";
        // The compiler takes package names without regard to letter case.
        QTest::newRow("listed in another letter case") << "mymod"
                                                       << "M5";
        QTest::newRow("empty") << ""
                               << "M6";
        // Blanks alone count as empty: three of them give M6, not the too-short M7 or the
        // bad-character M8.
        QTest::newRow("blanks") << "   "
                                << "M6";
        // Three characters are too few; yesToCreate_writesTheSkeletonClass has the shortest name
        // accepted here, Ab_1, with four.
        QTest::newRow("three characters") << "Abc"
                                          << "M7";
        // The blank is not trimmed away, or the name would match the listed MyMod and give M5
        // instead.
        QTest::newRow("leading blank") << " MyMod"
                                       << "M8";
        QTest::newRow("hyphen") << "My-Mod"
                                << "M8";
        QTest::newRow("reaching outside the game folder") << "..\\Evil"
                                                          << "M8";
    }
    void rejectedName_warnsAndStaysOpen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Moving twice puts Core and MyMod back in their first order but leaves the changed flag
        // set. The test can then see that a rejected name neither alters the list nor clears a
        // flag that was set before.
        m_state->packages.move(0, 1); // a change pending from an earlier reorder
        m_state->packages.move(0, 1);
        typeAndPressOK(typed);
        QCOMPARE(m_messages.texts(), QStringList { message });
        QCOMPARE(m_messages.shown.first().kind, MessageKind::Warning);
        QCOMPARE(m_messages.shown.first().buttons, QList<MessageButton> { MessageButton::OK });
        QVERIFY(m_dialog->isVisible());
        // The rejected text stays in the field, so the user can correct it instead of typing it
        // again.
        QCOMPARE(name()->text(), typed);
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));
        QVERIFY(m_state->PackagesChanged());
        // System is the only entry from init, so any folder made for the rejected name would show
        // up here.
        QCOMPARE(QDir(m_game->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "System" });
    }

    void rejectedName_leavesAClearFlagClear()
    {
        // The counterpart of the test above: with no change pending, a rejected name must not
        // raise the flag.
        typeAndPressOK(QStringLiteral("Abc"));
        QVERIFY(!m_state->PackagesChanged());
    }

    // Deliberate: a name that exists neither as sources nor compiled and whose folder
    // the user declined to create is a typo more often than not; it is not added.
    void noToCreate_addsNothing()
    {
        m_messages.answers = { MessageButton::No };
        typeAndPressOK(QStringLiteral("HeloMod"));
        QCOMPARE(m_messages.texts(), QStringList { "M9" });
        QCOMPARE(m_messages.shown.first().kind, MessageKind::Question);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));
        QVERIFY(!m_state->PackagesChanged());
        QVERIFY(!QFileInfo::exists(m_game->path() + QStringLiteral("/HeloMod")));
    }

    // A compiled package without sources (a stock one, or one added back) needs no folder.
    void compiledPackage_addedWithoutQuestion()
    {
        // The bytes are no real package; the presence of Fire.u in System is enough for the name
        // to be accepted without a question.
        TestSupport::writeBytes(m_game->path() + QStringLiteral("/System/Fire.u"), "compiled");
        typeAndPressOK(QStringLiteral("Fire"));
        QCOMPARE(m_messages.texts(), QStringList {});
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod", "Fire" }));
        QVERIFY(!QFileInfo::exists(m_game->path() + QStringLiteral("/Fire")));
        QVERIFY(!m_dialog->isVisible());
    }

    // Without a game INI the list belongs to no file: nothing can be added to it.
    void noGameIni_addsNothing()
    {
        QFile::remove(m_game->path() + QStringLiteral("/System/Game.ini"));
        // Selecting the game again makes the state take in that the INI is gone, which leaves the
        // package list empty.
        SelectGame(*m_state, 0);
        typeAndPressOK(QStringLiteral("NewMod"));
        QCOMPARE(m_state->packages.count(), 0);
        QVERIFY(!m_state->PackagesChanged());
    }

    void yesToCreate_writesTheSkeletonClass()
    {
        m_messages.answers = { MessageButton::Yes };
        typeAndPressOK(QStringLiteral("Ab_1"));
        QCOMPARE(m_messages.texts(), QStringList { "M9" });
        // The comparison is by bytes, so the Windows line ends count. Package, file and class
        // share one name, and Actor is the parent when none is chosen.
        QCOMPARE(TestSupport::readBytes(m_game->path() + QStringLiteral("/Ab_1/Classes/Ab_1.uc")),
            QByteArray("class Ab_1 extends Actor;\r\n\r\ndefaultproperties\r\n{\r\n}\r\n"));
        QCOMPARE(m_state->packages.names().last(), QStringLiteral("Ab_1"));
        QVERIFY(m_state->PackagesChanged());
        QVERIFY(!m_dialog->isVisible());
    }

    // The game's package folders not listed yet are offered, filtered as the name is
    // typed; picking one takes its name. A package added comes ticked, and a new one's
    // first class extends the class chosen (from the listed packages' classes).
    void unlistedFolders_offeredFilteredAndPicked()
    {
        // Only two of these may be offered: MyMod and Core are listed already, and Maps has no
        // classes folder. The lower-case "classes" of weaponfx still counts.
        for (const char *folder : { "MyMod/Classes", "WeaponPack/Classes", "weaponfx/classes", "Maps", "Core/Classes" })
            QVERIFY(QDir(m_game->path()).mkpath(QLatin1String(folder)));
        TestSupport::writeBytes(m_game->path() + QStringLiteral("/MyMod/Classes/MyWeapon.uc"), "class MyWeapon extends Weapon;");
        m_dialog->show();
        auto *list = m_dialog->findChild<QListWidget *>(QStringLiteral("lstFolders"));
        QStringList offered;
        for (int i = 0; i < list->count(); ++i)
            offered.append(list->item(i)->text());
        // Sorted without regard to case: a plain character sort would put WeaponPack first, as
        // capital W comes before small w.
        QCOMPARE(offered, (QStringList { "weaponfx", "WeaponPack" }));
        // The filter ignores case and matches inside the name: FX finds weaponfx and hides
        // WeaponPack.
        QTest::keyClicks(name(), QStringLiteral("FX"));
        QVERIFY(!list->item(0)->isHidden());
        QVERIFY(list->item(1)->isHidden());

        // Drops the filter so that the WeaponPack row is visible again and can be clicked.
        name()->clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(name()->text(), QStringLiteral("WeaponPack"));
        QVERIFY(!m_dialog->findChild<QComboBox *>(QStringLiteral("cbParent"))->isEnabled()); // its folder is there
        QTest::mouseClick(button("btnOK"), Qt::LeftButton);
        QCOMPARE(m_state->packages.names().last(), QStringLiteral("WeaponPack"));
        QCOMPARE(m_state->packages.checkedNames(), QStringList { "WeaponPack" });

        // The same dialog is used a second time, so its name and parent class have to start
        // afresh.
        m_dialog->show();
        auto *parent = m_dialog->findChild<QComboBox *>(QStringLiteral("cbParent"));
        QCOMPARE(parent->currentText(), QStringLiteral("Actor"));
        QVERIFY(parent->findText(QStringLiteral("MyWeapon")) >= 0);
        // NewGun has no folder yet, so a first class would be written and the choice of its parent
        // matters again.
        QTest::keyClicks(name(), QStringLiteral("NewGun"));
        QVERIFY(parent->isEnabled());
        parent->setCurrentText(QStringLiteral("MyWeapon"));
        m_messages.answers = { MessageButton::Yes };
        QTest::mouseClick(button("btnOK"), Qt::LeftButton);
        QCOMPARE(TestSupport::readBytes(m_game->path() + QStringLiteral("/NewGun/Classes/NewGun.uc")),
            QByteArray("class NewGun extends MyWeapon;\r\n\r\ndefaultproperties\r\n{\r\n}\r\n"));
        // Core and MyMod stay unticked, and adding NewGun does not untick WeaponPack.
        QCOMPARE(m_state->packages.checkedNames(), (QStringList { "WeaponPack", "NewGun" }));
    }

    void existingClassesFolder_noQuestionNoFile()
    {
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("NewMod/Classes")));
        typeAndPressOK(QStringLiteral("NewMod"));
        QCOMPARE(m_messages.texts(), QStringList {});
        // A Classes folder that is already there is left as it was, even when empty: no skeleton
        // class is written into it.
        QVERIFY(QDir(m_game->path() + QStringLiteral("/NewMod/Classes")).isEmpty());
        QCOMPARE(m_state->packages.names().last(), QStringLiteral("NewMod"));
        QVERIFY(!m_dialog->isVisible());
    }

    void creationFailure_showsErrorAndAddsNothing()
    {
        // A plain file that already has the name stops the folder from being made, which forces
        // the failure after the user has said Yes.
        TestSupport::writeBytes(m_game->path() + QStringLiteral("/NewMod"), "a file, not a folder");
        m_messages.answers = { MessageButton::Yes };
        typeAndPressOK(QStringLiteral("NewMod"));
        // First the question whether to create the folder, then the error.
        QCOMPARE(m_messages.shown.size(), 2);
        QCOMPARE(m_messages.shown.last().kind, MessageKind::Critical);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_state->packages.names(), (QStringList { "Core", "MyMod" }));
        QVERIFY(!m_state->PackagesChanged());
    }

    void cancel_changesNothing()
    {
        m_dialog->show();
        QTest::keyClicks(name(), QStringLiteral("NewMod"));
        QTest::mouseClick(button("btnCancel"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(m_messages.shown.size(), 0);
        QCOMPARE(m_state->packages.count(), 2);
        QVERIFY(!m_state->PackagesChanged());
    }

    void browse_takesTheFileNameWithoutExtension()
    {
        QList<FileDialogRequest> requests;
        // The file does not exist; only its name is used. The handler captures this variable by
        // reference, so changing it later changes the next answer.
        QString answer = m_game->path() + QStringLiteral("/System/ServerExt.u");
        setFileDialogHandler([&](QWidget *, const FileDialogRequest &r) {
            requests.append(r);
            return answer;
        });
        m_dialog->show();
        QTest::mouseClick(button("btnBrowse"), Qt::LeftButton);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].mode, FileDialogRequest::Mode::OpenFile);
        QCOMPARE(requests[0].title, QStringLiteral("Open an Unreal Package..."));
        QCOMPARE(requests[0].filter, QStringLiteral("Unreal Packages (*.u)"));
        // Browsing starts in the game's System folder, where the compiled packages are.
        QCOMPARE(requests[0].folder, m_state->systemDir());
        QCOMPARE(name()->text(), QStringLiteral("ServerExt"));

        answer.clear(); // cancelled: the name stays
        QTest::mouseClick(button("btnBrowse"), Qt::LeftButton);
        QCOMPARE(name()->text(), QStringLiteral("ServerExt"));
    }

    void applyLanguage_setsTheTexts()
    {
        // The dialog was built in init with the earlier texts, so the new ones show that
        // applyLanguage reads them again on a living dialog.
        m_state->ui.set(QStringLiteral("AddPkg"), QStringLiteral("Paket hinzufügen"));
        m_state->ui.set(QStringLiteral("PkgName"), QStringLiteral("Paketname:"));
        m_state->ui.set(QStringLiteral("BrowseExistPkg"), QStringLiteral("Vorhandenes Paket suchen"));
        m_state->ui.set(QStringLiteral("OK"), QStringLiteral("Gut"));
        m_state->ui.set(QStringLiteral("Cancel"), QStringLiteral("Abbrechen"));
        m_dialog->applyLanguage();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Paket hinzufügen"));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbPkgName"))->text(), QStringLiteral("Paketname:"));
        QCOMPARE(button("btnBrowse")->toolTip(), QStringLiteral("Vorhandenes Paket suchen"));
        QCOMPARE(button("btnOK")->text(), QStringLiteral("Gut"));
        QCOMPARE(button("btnCancel")->text(), QStringLiteral("Abbrechen"));
    }
};

QTEST_MAIN(TestAddPkg)
#include "tst_addpkg.moc"
