/*
 * Drives the error list's actions through a real tree view: opening a row in an editor, copying
 * rows, stepping through marked rows and showing severities. Setup builds a temporary game with
 * one source file, a shell script in the editor's place and a model of four fixed rows, which the
 * tests address by number. A test of opening writes the editor setting to the ini file, presses
 * Enter or double-clicks, then reads the arguments that the script left in a record file. Messages
 * go to a handler that collects them.
 */
#include "compiler/ErrorListModel.h"
#include "core/AppState.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/ErrorListActions.h"
#include "ui/ErrorListMarks.h"
#include "ui/MarkIcons.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// Creates the missing parent folders, replaces any earlier content, and has the bytes on disk on
// return, since the QFile closes at the end of the scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Quotes, spaces, a semicolon and a command substitution: passed through a shell, or split after
// the placeholder is filled in, such a name would come apart or run a command.
const QString oddName = QStringLiteral("It's \"my\" mod; $(touch pwned).uc");

} // namespace

// The error list as the main window has it: a tree view over the error model, with a
// game whose System folder the relative paths of the log start from.
class TestEditorActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void enter_runsTheEditorWithFileAndLine();
    void doubleClick_runsTheEditor();
    void noEditorSetting_opensWithTheDefaultApplication();
    void missingFile_warnsAndStartsNothing();
    void rowWithoutFile_doesNothing();
    void editorThatCannotStart_warnsAndPointsToOptions_data();
    void editorThatCannotStart_warnsAndPointsToOptions();

    void copy_givesSelectedRowsInListOrder();
    void goToMarked_stepsThroughErrorsAndWarnings();
    void marks_showEachRowsSeverity_data();
    void marks_showEachRowsSeverity();
    void copyLine_data();
    void copyLine();

private:
    void setEditor(const QString &setting);
    QStringList recordedArguments();
    void pressEnterOn(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QTreeView> m_view;
    std::unique_ptr<ErrorListModel> m_model;
    ErrorListActions *m_actions = nullptr;
    QString m_source;
    QString m_editor;
    QString m_record;
    QList<MessageRequest> m_messages;
};

void TestEditorActions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString game = m_dir->filePath(QStringLiteral("My Game"));
    m_source = game + QStringLiteral("/MyMod/Classes/") + oddName;
    // Only this source exists on disk. Gone.uc, which row 1 names, is not created, and the
    // missing-file test depends on that.
    writeFile(m_source, "class MyActor extends Actor;\n");
    QVERIFY(QDir().mkpath(game + QStringLiteral("/System")));

    // The stand-in editor writes each argument on a line of the record file.
    m_record = m_dir->filePath(QStringLiteral("argv.txt"));
    m_editor = m_dir->filePath(QStringLiteral("my tools/editor.sh"));
    // The script writes to a .part file and renames it at the end, so once the record exists it is
    // complete; the tests wait for nothing but its existence.
    writeFile(m_editor,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + m_record.toUtf8() + ".part\"\nmv \""
            + m_record.toUtf8() + ".part\" \"" + m_record.toUtf8() + "\"\n");
    QVERIFY(QFile::setPermissions(m_editor, QFile::permissions(m_editor) | QFile::ExeOwner));

    m_state = std::make_unique<AppState>();
    m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));
    TestSupport::chooseGame(*m_state, game, { QStringLiteral("MyMod") });
    // Set again so that the path holds whatever chooseGame leaves in it; setEditor writes to this
    // ini.
    m_state->settingsPath = m_dir->filePath(QStringLiteral("kelvo.ini"));

    m_model = std::make_unique<ErrorListModel>();
    m_view = std::make_unique<QTreeView>();
    m_view->setRootIsDecorated(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_model->setGame(game, game + QStringLiteral("/System"));
    ErrorListMarks::show(m_model.get(), m_view.get());
    // Row 0 is an error in the file that exists, row 1 a warning in one that does not, row 2 has a
    // type but no file, and row 3 has a message only. The tests use these numbers, so inserting a
    // row shifts what they check.
    m_model->append({
        { QStringLiteral("61"), QStringLiteral("Error"), QStringLiteral("'WaveNames': Bad command or expression"),
            QStringLiteral("..\\MyMod\\Classes\\") + oddName },
        { QStringLiteral("216"), QStringLiteral("Warning"), QStringLiteral("'CreditBonkX' : unreferenced local variable"),
            QStringLiteral("..\\MyMod\\Classes\\Gone.uc") },
        { QString(), QStringLiteral("Critical"), QStringLiteral("Could not open C:\\UT\\System\\X.u"), QString() },
        { QString(), QString(), QStringLiteral("Compile failed, 12/18/24 17:06:16"), QString() },
    });
    m_actions = new ErrorListActions(m_view.get(), *m_state);
    m_view->resize(900, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

    m_messages.clear();
    // The handler captures this, so cleanup removes it before anything it uses goes away.
    setMessageHandler([this](QWidget *, const MessageRequest &request) {
        m_messages.append(request);
        return MessageButton::OK;
    });
}

void TestEditorActions::cleanup()
{
    setMessageHandler({});
    // The view goes before the model it shows, and the state after both, since the actions were
    // built from it.
    m_view.reset();
    m_model.reset();
    m_state.reset();
    m_dir.reset();
}

// Rewrites the whole ini, so nothing else stored there survives. The actions exist already when
// this runs, so they have to read the setting at the moment a row is opened.
void TestEditorActions::setEditor(const QString &setting)
{
    writeFile(m_state->settingsPath, "[Main]\r\nbShowLog=false\r\nEditor=" + setting.toUtf8() + "\r\n");
}

// Each argument is followed by a newline, so splitting leaves one empty piece at the end:
// "--line", "61" and the path give four pieces, of which three are kept. Without a record file the
// list is empty.
QStringList TestEditorActions::recordedArguments()
{
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TestEditorActions::pressEnterOn(int row)
{
    m_view->setFocus();
    m_view->setCurrentIndex(m_view->model()->index(row, 0));
    QTest::keyClick(m_view.get(), Qt::Key_Return);
}

void TestEditorActions::enter_runsTheEditorWithFileAndLine()
{
    // The program is quoted because its folder, "my tools", has a space. %l becomes 61, and the
    // quoted %f has to arrive as one argument in spite of the quotes in the name.
    setEditor(QStringLiteral("\"") + m_editor + QStringLiteral("\" --line %l \"%f\""));
    QSignalSpy opened(m_actions, &ErrorListActions::opened);
    pressEnterOn(0);
    QTRY_VERIFY(QFileInfo::exists(m_record));
    QCOMPARE(recordedArguments(), (QStringList { QStringLiteral("--line"), QStringLiteral("61"), m_source }));
    QCOMPARE(opened.count(), 1);
    QVERIFY(m_messages.isEmpty());
    // The name's "$(touch pwned)" was an argument, never a command.
    QVERIFY(!QFileInfo::exists(QStringLiteral("pwned")));
}

void TestEditorActions::doubleClick_runsTheEditor()
{
    setEditor(QStringLiteral("\"") + m_editor + QStringLiteral("\" -g \"%f:%l\""));
    QSignalSpy opened(m_actions, &ErrorListActions::opened);
    const QRect cell = m_view->visualRect(m_view->model()->index(0, ErrorListModel::MessageColumn));
    // The view opens only a row it saw pressed first, as with a real double-click.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(QFileInfo::exists(m_record));
    QCOMPARE(recordedArguments(), (QStringList { QStringLiteral("-g"), m_source + QStringLiteral(":61") }));
    QCOMPARE(opened.count(), 1);
}

void TestEditorActions::noEditorSetting_opensWithTheDefaultApplication()
{
    QList<QUrl> urls;
    m_actions->setUrlOpener([&urls](const QUrl &url) {
        urls.append(url);
        return true;
    });
    pressEnterOn(0);
    QCOMPARE(urls.size(), 1);
    // Canonical paths are compared because the opened one may still contain "System/.." or a
    // symbolic link.
    QCOMPARE(QFileInfo(urls.first().toLocalFile()).canonicalFilePath(), QFileInfo(m_source).canonicalFilePath());

    // A setting of blanks counts as no editor: the opener is called a second time and no warning
    // comes.
    setEditor(QStringLiteral("   "));
    pressEnterOn(0);
    QCOMPARE(urls.size(), 2);
    QVERIFY(m_messages.isEmpty());
}

void TestEditorActions::missingFile_warnsAndStartsNothing()
{
    setEditor(QStringLiteral("\"") + m_editor + QStringLiteral("\" %f"));
    QSignalSpy opened(m_actions, &ErrorListActions::opened);
    pressEnterOn(1);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().kind, MessageKind::Warning);
    QVERIFY2(m_messages.first().text.contains(QStringLiteral("Gone.uc")), qPrintable(m_messages.first().text));
    QVERIFY(m_messages.first().text.contains(QStringLiteral("does not exist")));
    QCOMPARE(opened.count(), 0);
    // Something that must not happen cannot be waited for, so a wrongly started script gets 200 ms
    // to leave its record.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(m_record));
}

void TestEditorActions::rowWithoutFile_doesNothing()
{
    // A working editor is set, so the silence comes from the empty file column and not from a
    // missing setting.
    setEditor(QStringLiteral("\"") + m_editor + QStringLiteral("\" %f"));
    QSignalSpy opened(m_actions, &ErrorListActions::opened);
    pressEnterOn(2);
    pressEnterOn(3);
    QCOMPARE(opened.count(), 0);
    QVERIFY(m_messages.isEmpty());
}

// The warning names what could not be started and where the editor is set.
void TestEditorActions::editorThatCannotStart_warnsAndPointsToOptions_data()
{
    QTest::addColumn<QString>("setting"); // "+" stands for the temporary folder
    QTest::addColumn<QString>("named");
    QTest::newRow("missing program") << QStringLiteral("+/no-such-editor %f") << QStringLiteral("+/no-such-editor");
    QTest::newRow("program not on PATH") << QStringLiteral("no-such-editor-kelvo %f") << QStringLiteral("no-such-editor-kelvo");
    QTest::newRow("no editor set, no default application") << QString() << oddName;
}

void TestEditorActions::editorThatCannotStart_warnsAndPointsToOptions()
{
    QFETCH(QString, setting);
    QFETCH(QString, named);
    // A refusing opener stands for a desktop without a default application, which the row with the
    // empty setting needs.
    m_actions->setUrlOpener([](const QUrl &) { return false; });
    // The folder is new for each row, so "+" is filled in here and not in the data; oddName has no
    // "+" and stays as it is.
    setEditor(QString(setting).replace(u'+', m_dir->path()));
    pressEnterOn(0);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().kind, MessageKind::Warning);
    const QString text = m_messages.first().text;
    QVERIFY2(text.contains(QString(named).replace(u'+', m_dir->path())), qPrintable(text));
    QVERIFY2(text.contains(m_state->ui.text(QStringLiteral("Options"))), qPrintable(text));
}

void TestEditorActions::copy_givesSelectedRowsInListOrder()
{
    m_view->setFocus();
    QItemSelectionModel *selection = m_view->selectionModel();
    // Selected in the order 3, 0, 2, while the expected text has 0, 2, 3: the list order decides,
    // not the order of selecting.
    selection->select(m_view->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(m_view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(m_view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(m_view.get(), QKeySequence::Copy);
    // Files as whole paths on this machine, which an editor or a terminal can open.
    const QString classes = QDir::toNativeSeparators(QFileInfo(m_source).absolutePath()) + QDir::separator();
    QCOMPARE(QGuiApplication::clipboard()->text(),
        classes + oddName + QStringLiteral("(61) : Error, 'WaveNames': Bad command or expression\n")
            + QStringLiteral("Critical, Could not open C:\\UT\\System\\X.u\n")
            + QStringLiteral("Compile failed, 12/18/24 17:06:16\n"));

    // With nothing selected the current row is copied.
    selection->clearSelection();
    m_view->setCurrentIndex(m_view->model()->index(1, 2));
    // setCurrentIndex also selects the row, so the selection is cleared once more; the current
    // index stays at row 1.
    selection->clearSelection();
    QTest::keySequence(m_view.get(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(),
        classes + QStringLiteral("Gone.uc(216) : Warning, 'CreditBonkX' : unreferenced local variable\n"));
}

void TestEditorActions::goToMarked_stepsThroughErrorsAndWarnings()
{
    QList<int> visited;
    // goToMarked returns false past the last marked row and does not wrap round, or this loop
    // would not end. That failed call leaves the current row at 2, so a step back lands on 1.
    while (m_actions->goToMarked())
        visited.append(m_view->currentIndex().row());
    QCOMPARE(visited, (QList<int> { 0, 1, 2 })); // the summary is no stop
    QVERIFY(m_actions->goToMarked(true));
    QCOMPARE(m_view->currentIndex().row(), 1);
}

void TestEditorActions::marks_showEachRowsSeverity_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("severity"); // -1: none
    QTest::newRow("error") << 0 << int(Severity::Error);
    QTest::newRow("warning") << 1 << int(Severity::Warning);
    // A Critical row carries the same mark as an error.
    QTest::newRow("critical") << 2 << int(Severity::Error);
    QTest::newRow("summary") << 3 << -1;
}

void TestEditorActions::marks_showEachRowsSeverity()
{
    QFETCH(int, row);
    QFETCH(int, severity);
    const QModelIndex type = m_view->model()->index(row, ErrorListModel::TypeColumn);
    if (severity < 0) {
        QVERIFY(type.data(Qt::DecorationRole).isNull());
        // The summary is one sentence across the row, shown whole.
        QVERIFY(m_view->isFirstColumnSpanned(row, {}));
        QCOMPARE(m_view->model()->index(row, 0).data().toString(), QStringLiteral("Compile failed, 12/18/24 17:06:16"));
        return;
    }
    QVERIFY(!type.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(type.data(Qt::ForegroundRole).value<QColor>(), severityColour(Severity(severity)));
    // The short path is shown, the whole one is in the tooltip.
    if (m_model->row(row).file.isEmpty())
        return;
    const QModelIndex file = m_view->model()->index(row, ErrorListModel::FileColumn);
    // The log's "..\MyMod\Classes\" has become a path from the game folder. Separators are
    // normalized first, as the list may show those of the platform.
    QVERIFY(QDir::fromNativeSeparators(file.data().toString()).startsWith(QStringLiteral("MyMod/Classes/")));
    QVERIFY(QFileInfo(file.data(Qt::ToolTipRole).toString()).isAbsolute());
}

void TestEditorActions::copyLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full") << QStringLiteral("7") << QStringLiteral("Error") << QStringLiteral("Unexpected 'until'")
                          << QStringLiteral("E:\\SWAT 4\\Object.uc")
                          << QStringLiteral("E:\\SWAT 4\\Object.uc(7) : Error, Unexpected 'until'");
    QTest::newRow("file without line")
        << QString() << QStringLiteral("Error") << QStringLiteral("Script vs. class name mismatch (BrokenActor/Borked)")
        << QStringLiteral("R:\\UDK\\BrokenActor.uc")
        << QStringLiteral("R:\\UDK\\BrokenActor.uc : Error, Script vs. class name mismatch (BrokenActor/Borked)");
    QTest::newRow("no file") << QString() << QStringLiteral("Error")
                             << QStringLiteral(
                                    "Engine.PlayerController: Unknown property in defaults:    LastSpeedHackLog=-100.0")
                             << QString()
                             << QStringLiteral(
                                    "Error, Engine.PlayerController: Unknown property in defaults:    LastSpeedHackLog=-100.0");
    // No type means no comma either: the message stands alone.
    QTest::newRow("summary") << QString() << QString() << QStringLiteral("Compile finished without errors, 12/18/24") << QString()
                             << QStringLiteral("Compile finished without errors, 12/18/24");
    QTest::newRow("empty") << QString() << QString() << QString() << QString() << QString();
}

void TestEditorActions::copyLine()
{
    QFETCH(QString, line);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    // Static, so no view or selection is needed. The result has no line end, while the copied text
    // above ends each row with one, and the path is given back unchanged.
    QCOMPARE(ErrorListActions::copyLine({ line, type, message, file }), expected);
}

QTEST_MAIN(TestEditorActions)
#include "tst_editoractions.moc"
