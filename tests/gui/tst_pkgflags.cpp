/*
 * Drives the package settings dialog as a user would and checks what it shows and what it leaves
 * on disk. Before each test, init makes a temporary game folder, a fresh state and a message
 * handler that records requests and answers them from a queue. A test then usually prepares
 * folders or an .upkg file, queues its answers, opens the dialog for one package through openFor,
 * and clicks. Answers have to be queued before the action that asks, because the handler replies
 * during that action. Afterwards the test compares the recorded messages, the widgets and the
 * files with what it expects.
 */
#include "core/AppState.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/fPkgFlags.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QtTest>

class TestPkgFlags : public QObject
{
    Q_OBJECT
private:
    // Length of the expected marks in clickOnAFlag_togglesIt. It has to equal the number of rows
    // in the list, since QList comparison fails on different sizes; layout_namesAndTexts fixes the
    // six names.
    static constexpr int kFlagCount = 6;
    std::unique_ptr<QTemporaryDir> m_game;
    // The dialog works on this same object, so a test may change a text here after init and see it
    // once applyLanguage runs or the dialog is shown. It has to outlive the dialog.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TfrmPkgFlags> m_dialog;
    // Every message since init, in the order shown. Tests that open the dialog several times
    // therefore compare the whole history, not just the last opening.
    QList<MessageRequest> m_shown;
    QList<MessageButton> m_answers; // for questions, in order; No once they run out

    QStringList shownTexts() const
    {
        QStringList out;
        for (const MessageRequest &r : m_shown)
            out.append(r.text);
        return out;
    }
    // Finds a child by object name. A wrong name gives null, which the callers dereference
    // unchecked, so renaming a widget crashes these tests rather than failing them neatly.
    QCheckBox *box(const char *objectName) const { return m_dialog->findChild<QCheckBox *>(QLatin1String(objectName)); }
    QPushButton *button(const char *objectName) const { return m_dialog->findChild<QPushButton *>(QLatin1String(objectName)); }
    QListWidget *flagList() const { return m_dialog->findChild<QListWidget *>(QStringLiteral("FlagList")); }
    // The ticks in row order, so a position stands for a flag: 0 is AllowDownload, 2 is
    // ServerSideOnly and 5 is Need.
    QList<bool> flagMarks() const
    {
        QList<bool> marks;
        for (int i = 0; i < flagList()->count(); ++i)
            marks.append(flagList()->item(i)->checkState() == Qt::Checked);
        return marks;
    }
    QString path(const QString &relative) const { return m_game->path() + u'/' + relative; }

    // Selects the package first and shows the dialog second, because the dialog takes the current
    // row when it is shown. The same dialog object is opened again within some tests, which is how
    // leftovers from the previous package are caught.
    void openFor(const QString &package)
    {
        m_state->packages.setCurrentRow(m_state->packages.indexOf(package));
        m_dialog->show();
        QVERIFY(m_dialog->isVisible());
    }

private Q_SLOTS:
    void init()
    {
        m_game = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<AppState>();
        // Four listed packages without source folders yet; each test makes the ones it needs. The
        // last name climbs out of the game folder and serves the refusal tests.
        TestSupport::chooseGame(*m_state, m_game->path(),
            { QStringLiteral("Core"), QStringLiteral("MyMod"), QStringLiteral("Other"), QStringLiteral("../Evil") });
        // A short marker in place of the real question, so tests can compare the full text with
        // "M9".
        m_state->ui.set(UiText::key(Msg::AskCreatePackageFolder), QStringLiteral("M9"));
        // The text holds a backslash and an n, as a language file would, not a line break. The
        // save test expects the message to show it as CR LF.
        m_state->ui.set(UiText::key(Msg::AskSavePackageSettings), QStringLiteral("Save?\\nFolders are created."));
        m_state->ui.set(QStringLiteral("Yes"), QStringLiteral("Yes"));
        m_state->ui.set(QStringLiteral("No"), QStringLiteral("No"));
        m_state->ui.set(QStringLiteral("OK"), QStringLiteral("OK"));
        m_state->ui.setLoaded(true);
        m_shown.clear();
        m_answers.clear();
        // The handler runs inside the dialog's own call, so no real box opens and the test does
        // not block.
        setMessageHandler([this](QWidget *, const MessageRequest &r) {
            m_shown.append(r);
            // A message without a Yes button is a notice, not a question. It gets OK and uses up
            // no queued answer, so an error between two questions does not shift the answers.
            if (!r.buttons.contains(MessageButton::Yes))
                return MessageButton::OK;
            return m_answers.isEmpty() ? MessageButton::No : m_answers.takeFirst();
        });
        m_dialog = std::make_unique<TfrmPkgFlags>(*m_state, nullptr);
    }

    void cleanup()
    {
        // The dialog goes while its state still exists. The next init replaces the state first,
        // which would leave an old dialog pointing at a destroyed object.
        m_dialog.reset();
        setMessageHandler({});
    }

    // Title, labels and Cancel are checked although init sets no text for them, so this also
    // covers the built-in texts used when the language has no entry.
    void layout_namesAndTexts()
    {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Package Settings"));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbFolders"))->text(), QStringLiteral("Folders:"));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbFlags"))->text(), QStringLiteral("Package Flags:"));
        QCOMPARE(box("cbModels")->text(), QStringLiteral("Models"));
        QCOMPARE(box("cbSounds")->text(), QStringLiteral("Sounds"));
        QCOMPARE(box("cbTextures")->text(), QStringLiteral("Textures"));
        QCOMPARE(button("btnOk")->text(), QStringLiteral("OK"));
        QCOMPARE(button("btnCancel")->text(), QStringLiteral("Cancel"));
        QStringList items;
        for (int i = 0; i < flagList()->count(); ++i) {
            items.append(flagList()->item(i)->text());
            QVERIFY(flagList()->item(i)->flags() & Qt::ItemIsUserCheckable);
        }
        // The order matters as much as the names: the other tests address flags by row number, and
        // the saved file lists them in this order.
        QCOMPARE(items, (QStringList { "AllowDownload", "ClientOptional", "ServerSideOnly", "BrokenLinks", "Unsecure", "Need" }));
        QVERIFY(flagList()->minimumWidth() >= 185 && flagList()->minimumHeight() >= 102);
        QVERIFY(m_dialog->width() >= 321 && m_dialog->height() >= 177);
    }

    // A folder that exists is shown ticked and locked; a missing one is free to tick and is made
    // only when the save is confirmed. Here Textures exists, Sounds is ticked by the user and
    // Models is left alone.
    void existingFolders_tickedAndGreyed_soundsCreatedOnOk()
    {
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Textures")));
        openFor(QStringLiteral("MyMod"));
        // With a Classes folder in place, opening asks nothing. A question here would also take
        // the first queued answer in tests that queue one early.
        QCOMPARE(m_shown.size(), 0);
        QVERIFY(box("cbTextures")->isChecked());
        QVERIFY(!box("cbTextures")->isEnabled());
        for (const char *free : { "cbModels", "cbSounds" }) {
            QVERIFY(!box(free)->isChecked());
            QVERIFY(box(free)->isEnabled());
        }
        QTest::mouseClick(box("cbSounds"), Qt::LeftButton);
        QVERIFY(box("cbSounds")->isChecked());
        flagList()->item(0)->setCheckState(Qt::Checked);
        flagList()->item(2)->setCheckState(Qt::Checked);
        m_answers = { MessageButton::Yes };
        QTest::mouseClick(button("btnOk"), Qt::LeftButton);

        QCOMPARE(shownTexts(), QStringList { "Save?\r\nFolders are created." });
        QCOMPARE(m_shown.first().kind, MessageKind::Question);
        QVERIFY(QFileInfo(path("MyMod/Sounds")).isDir());
        // Models was free but not ticked, so confirming the save must not create it.
        QVERIFY(!QFileInfo::exists(path("MyMod/Models")));
        // A new file gets all six flags, the unticked ones as False, with CR LF line ends. Rows 0
        // and 2 were ticked, so AllowDownload and ServerSideOnly are True.
        QCOMPARE(TestSupport::readBytes(path("MyMod/Classes/MyMod.upkg")),
            QByteArray("[Flags]\r\nAllowDownload=True\r\nClientOptional=False\r\nServerSideOnly=True\r\n"
                       "BrokenLinks=False\r\nUnsecure=False\r\nNeed=False\r\n"));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    }

    // Answering No still closes the dialog, but drops both the ticked folder and the ticked flag.
    void noToSave_closesAndWritesNothing()
    {
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        openFor(QStringLiteral("MyMod"));
        QTest::mouseClick(box("cbModels"), Qt::LeftButton);
        flagList()->item(5)->setCheckState(Qt::Checked);
        m_answers = { MessageButton::No };
        QTest::mouseClick(button("btnOk"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        // Models was ticked before the No, so its absence shows that folders are not made ahead of
        // the answer.
        QCOMPARE(QDir(path("MyMod")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Classes" });
        QVERIFY(QDir(path("MyMod/Classes")).isEmpty());
    }

    void missingPackageFolder_asksOnOpen_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("yes") << MessageButton::Yes << true;
        QTest::newRow("no") << MessageButton::No << false;
    }
    // Without a Classes folder the question comes while the dialog opens, and the answer decides
    // only whether the folder is made.
    void missingPackageFolder_asksOnOpen()
    {
        QFETCH(MessageButton, answer);
        QFETCH(bool, created);
        // Queued before openFor, since the question is asked during show. Later would be too late
        // and the handler would have answered No.
        m_answers = { answer };
        openFor(QStringLiteral("MyMod"));
        QCOMPARE(shownTexts(), QStringList { "M9" });
        QCOMPARE(m_shown.first().kind, MessageKind::Question);
        QCOMPARE(QFileInfo(path("MyMod/Classes")).isDir(), created);
        // Checked for both rows: a No leaves the dialog open, just without the folder.
        QVERIFY(m_dialog->isVisible());
    }

    // A stock package (compiled, no sources in the game folder) is shown read only:
    // nothing is asked, nothing can be ticked or written, no folder is made.
    void stockPackage_readOnlyCreatesNothing()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("System"))));
        // A compiled file in System with no Core folder beside it is what makes Core a stock
        // package here.
        TestSupport::writeBytes(path(QStringLiteral("System/Core.u")), "stock");
        // A Yes is waiting although no question is expected. Should one be asked after all, it
        // would be accepted and the folder check below would fail as well.
        m_answers = { MessageButton::Yes };
        openFor(QStringLiteral("Core"));
        QVERIFY(m_shown.isEmpty());
        QVERIFY(!button("btnOk")->isEnabled());
        QVERIFY(!flagList()->isEnabled());
        QVERIFY(!box("cbSounds")->isEnabled());
        QVERIFY2(m_dialog->windowTitle().contains(QStringLiteral("Core"))
                && m_dialog->windowTitle().contains(QStringLiteral("read only")),
            qPrintable(m_dialog->windowTitle()));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Core"))));
        m_dialog->reject();

        // The next package with sources is editable again.
        QVERIFY(QDir().mkpath(path(QStringLiteral("MyMod/Classes"))));
        openFor(QStringLiteral("MyMod"));
        QVERIFY(button("btnOk")->isEnabled());
        QVERIFY(flagList()->isEnabled());
    }

    // Opens one dialog for several packages in turn, so marks read for MyMod must not stay for a
    // package without an .upkg file.
    void flagsFromUpkg_thenClearedForAPackageWithout()
    {
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("Other/Classes")));
        // LF line ends and mixed case are deliberate input: "true" and "TRUE" both count as
        // ticked. Flags not named in the file are unticked, which gives marks at rows 1 and 5
        // only.
        TestSupport::writeBytes(path("MyMod/Classes/MyMod.upkg"), "[Flags]\nClientOptional=true\nNeed=TRUE\nUnsecure=False\n");
        openFor(QStringLiteral("MyMod"));
        QCOMPARE(flagMarks(), (QList<bool> { false, true, false, false, false, true }));
        QTest::mouseClick(button("btnCancel"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());

        openFor(QStringLiteral("Other"));
        QCOMPARE(flagMarks(), (QList<bool> { false, false, false, false, false, false }));
        m_dialog->reject();

        // Again after a package with flags, for one without a folder at all.
        openFor(QStringLiteral("MyMod"));
        m_dialog->reject();
        // Core has neither a source folder nor a compiled file here, so opening it asks to create
        // the folder. No answer is queued, so the handler says No.
        openFor(QStringLiteral("Core"));
        // One message in the whole test: the three earlier openings found their Classes folders
        // and asked nothing.
        QCOMPARE(shownTexts(), QStringList { "M9" });
        QCOMPARE(flagMarks(), (QList<bool> { false, false, false, false, false, false }));
    }

    void failedWrite_showsErrorAndStaysOpen()
    {
        // A folder where the .upkg should be cannot be replaced.
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes/MyMod.upkg")));
        openFor(QStringLiteral("MyMod"));
        m_answers = { MessageButton::Yes };
        QTest::mouseClick(button("btnOk"), Qt::LeftButton);
        // The save question first, then the error. A write that failed silently would leave only
        // one message.
        QCOMPARE(m_shown.size(), 2);
        QCOMPARE(m_shown.last().kind, MessageKind::Critical);
        QVERIFY(m_shown.last().text.contains(QStringLiteral("MyMod.upkg")));
        // Staying open keeps the user's ticks, so the save can be tried again.
        QVERIFY(m_dialog->isVisible());
    }

    void nameOutsideTheGameFolder_refusedWithAReason()
    {
        // The game lies one level down in a folder of the test's own, so anything made for
        // "../Evil" would appear beside Game and be seen in the listing below.
        QTemporaryDir root;
        const QString game = root.path() + QStringLiteral("/Game");
        TestSupport::chooseGame(*m_state, game,
            { QStringLiteral("Core"), QStringLiteral("MyMod"), QStringLiteral("Other"), QStringLiteral("../Evil") });
        openFor(QStringLiteral("../Evil"));
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown.first().kind, MessageKind::Warning);
        QVERIFY(m_shown.first().text.contains(QStringLiteral("../Evil")));
        QVERIFY(!button("btnOk")->isEnabled());
        // A click on a disabled button does nothing, so the message count has to stay at one.
        QTest::mouseClick(button("btnOk"), Qt::LeftButton);
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Game" });
        QCOMPARE(QDir(game).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "System" });
    }

    void realUpkg_descriptionSurvivesASave()
    {
        KELVO_REQUIRE_REALWORLD(QStringLiteral("upkg/ut2004_elmuerte_UnGateway.upkg"));
        const QString source = TestSupport::realWorldDir() + QStringLiteral("/upkg/ut2004_elmuerte_UnGateway.upkg");
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        const QByteArray original = TestSupport::readBytes(source);
        TestSupport::writeBytes(path("MyMod/Classes/MyMod.upkg"), original);

        openFor(QStringLiteral("MyMod"));
        // The file as found has only ServerSideOnly set, at row 2. Ticking row 0 below gives the
        // save something to change.
        QCOMPARE(flagMarks(), (QList<bool> { false, false, true, false, false, false }));
        flagList()->item(0)->setCheckState(Qt::Checked);
        m_answers = { MessageButton::Yes };
        QTest::mouseClick(button("btnOk"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());

        const QStringList before = LineFile::fromBytes(original).lines;
        const QStringList after = LineFile::read(path("MyMod/Classes/MyMod.upkg")).lines;
        const qsizetype description = before.indexOf(QStringLiteral("[Package_Description]"));
        QVERIFY(description > 0);
        // From the description heading to the end, each line must be the same as before, so a save
        // may rewrite flags but not drop text that follows them.
        QCOMPARE(after.mid(after.indexOf(QStringLiteral("[Package_Description]"))), before.mid(description));
        QVERIFY(after.contains(QStringLiteral("Official=False")));
        QVERIFY(after.contains(QStringLiteral("AllowDownload=True")));
        // AllowDownload adds no line, so it must have been changed in its place rather than
        // written a second time.
        QCOMPARE(after.size(), before.size() + 3); // BrokenLinks, Unsecure and Need were added
    }

    // The title says which package the settings belong to.
    void title_namesThePackage()
    {
        // Set after init built the dialog; the title picks it up when the dialog is shown, without
        // a call to applyLanguage.
        m_state->ui.set(QStringLiteral("PkgSettings"), QStringLiteral("Package Settings"));
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        openFor(QStringLiteral("MyMod"));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Package Settings: MyMod"));
        m_dialog->reject();
        openFor(QStringLiteral("../Evil")); // refused: the title names no package
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Package Settings"));
    }

    // A click on a flag's name toggles it as a click on a folder box's caption does; a
    // click on the mark itself toggles it once, not twice.
    void clickOnAFlag_togglesIt_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("onTheName");
        QTest::newRow("AllowDownload by name") << 0 << true;
        QTest::newRow("Need by name") << 5 << true;
        QTest::newRow("ServerSideOnly by its mark") << 2 << false;
    }
    void clickOnAFlag_togglesIt()
    {
        QFETCH(int, flag);
        QFETCH(bool, onTheName);
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        openFor(QStringLiteral("MyMod"));
        QListWidget *list = flagList();
        // Rebuilds the style option for the row so that the style can say where it draws the tick
        // mark. The result follows the platform's style instead of fixed pixel positions.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->item(flag));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list->item(flag)->text();
        const QRect mark = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // Thirty pixels right of the mark lies on the name; the other case aims at the middle of
        // the mark. The check below makes sure that the point is still within the row.
        const QPoint at = onTheName ? QPoint(mark.right() + 30, option.rect.center().y()) : mark.center();
        QVERIFY(option.rect.contains(at));

        QList<bool> expected(kFlagCount, false);
        // Three clicks, so the mark must go on, off and on again. A click handled both by the view
        // and by the dialog would toggle twice and leave the mark unchanged on the first round.
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            expected[flag] = !expected[flag];
            // Compares all rows, so a click that also changes a neighbouring flag fails too.
            QCOMPARE(flagMarks(), expected);
        }
        if (onTheName)
            QCOMPARE(list->currentRow(), flag); // and the row is selected, as before
    }

    // Each flag says what it does, in the user's language.
    void flags_sayWhatTheyDo()
    {
        QStringList hints;
        for (int i = 0; i < flagList()->count(); ++i) {
            const QString hint = flagList()->item(i)->toolTip();
            // The length bound rules out an empty hint or one that merely repeats the flag's name;
            // the longest name has 14 characters.
            QVERIFY2(hint.size() > 20, qPrintable(flagList()->item(i)->text()));
            QVERIFY(!hints.contains(hint));
            hints.append(hint);
        }
        QVERIFY(hints[2].contains(QStringLiteral("server"))); // ServerSideOnly
        m_state->ui.set(QStringLiteral("FlagServerSideOnly"), QStringLiteral("Nur der Server lädt dieses Paket."));
        // Changing the text in the state does not touch items already filled, so the hint is
        // expected in the new language only after this call.
        m_dialog->applyLanguage();
        QCOMPARE(flagList()->item(2)->toolTip(), QStringLiteral("Nur der Server lädt dieses Paket."));
    }

    // A greyed folder box says why it cannot be unticked; the next package's boxes do
    // not keep the reason.
    void greyedFolderBox_saysWhy()
    {
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Classes")));
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("MyMod/Textures")));
        QVERIFY(QDir(m_game->path()).mkpath(QStringLiteral("Other/Classes")));
        openFor(QStringLiteral("MyMod"));
        QVERIFY(!box("cbTextures")->isEnabled());
        const QString why = box("cbTextures")->toolTip();
        // The reason names the folder with the platform's own separators, so the expected path has
        // to be converted before the comparison.
        QVERIFY2(why.contains(QDir::toNativeSeparators(path("MyMod/Textures"))), qPrintable(why));
        QVERIFY(why.startsWith(QStringLiteral("The folder ")));
        QVERIFY(box("cbSounds")->toolTip().isEmpty());
        m_dialog->reject();

        // The same box is free for the next package, and its tool tip has to be emptied along with
        // the lock.
        openFor(QStringLiteral("Other"));
        QVERIFY(box("cbTextures")->isEnabled());
        QVERIFY(box("cbTextures")->toolTip().isEmpty());
    }

    // Replaces texts on a dialog that was built with other ones and never shown, so applyLanguage
    // alone has to reach the title, both labels and both buttons.
    void applyLanguage_setsTheTexts()
    {
        m_state->ui.set(QStringLiteral("PkgSettings"), QStringLiteral("Paketeinstellungen"));
        m_state->ui.set(QStringLiteral("Folders"), QStringLiteral("Ordner:"));
        m_state->ui.set(QStringLiteral("PkgFlags"), QStringLiteral("Paketflags:"));
        m_state->ui.set(QStringLiteral("OK"), QStringLiteral("Gut"));
        m_state->ui.set(QStringLiteral("Cancel"), QStringLiteral("Abbrechen"));
        m_dialog->applyLanguage();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Paketeinstellungen"));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbFolders"))->text(), QStringLiteral("Ordner:"));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("lbFlags"))->text(), QStringLiteral("Paketflags:"));
        QCOMPARE(button("btnOk")->text(), QStringLiteral("Gut"));
        QCOMPARE(button("btnCancel")->text(), QStringLiteral("Abbrechen"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it for its
// slots and meta-object to be built.
QTEST_MAIN(TestPkgFlags)
#include "tst_pkgflags.moc"
