/*
 * Checks the way from a path in a compiler's log to an editor opened at the right line.
 * SourceLocator and SourcePaths turn a logged path, which may be relative, in Windows form or in
 * other letter case, into a file on disk or a short text for display. EditorCommand splits the
 * user's setting into a program and its arguments and puts file and line into them. ErrorListModel
 * is checked for showing the short path while still handing out the whole one. Tests that need
 * files build a game folder, and where needed a Wine prefix, in a temporary folder of their own.
 */
#include "compiler/ErrorListModel.h"
#include "games/EditorCommand.h"
#include "games/SourceLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the missing parent folders first, since QFile::open does not. The file is closed when
// the QFile goes out of scope, so the bytes are written out before the caller looks at the path. A
// failed QVERIFY returns from this helper only; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A prefix whose dosdevices link c: to ../drive_c and z: to the file system's root, as
// winecfg leaves them.
void makePrefix(const QString &prefix)
{
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    // A relative link target is resolved from the folder holding the link, so ../drive_c leads
    // from dosdevices to the prefix's own drive_c wherever the temporary folder lies.
    QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
    QVERIFY(QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/z:")));
}

// Resolves links and .. parts, so two spellings of one file compare equal. A path that does not
// exist gives an empty text, so at least one side of a comparison has to be known to exist.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Qt Test calls the private slots in the order they are declared here, and runs a slot with a
// _data partner once for each row. The object has no fields, so a slot can be run alone or moved
// without affecting the others.
class TestEditorCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void launchFor_data();
    void launchFor();
    void blankSetting_isNotSet();
    void readSetting_keepsQuotesAroundTheWholeValue();
    void readSetting_onlyFromMain();

    void locate_winePaths_data();
    void locate_winePaths();
    void shortPath_isThePlaceInTheGameFolder_data();
    void shortPath_isThePlaceInTheGameFolder();
    void locate_relativeToSystemDir_data();
    void locate_relativeToSystemDir();
    void locate_unknownDriveStaysAsLogged();
    void prefixHolding_findsThePrefixAboveDriveC();
};

void TestEditorCommand::launchFor_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // Blanks, both kinds of quotes, a semicolon, $( ) and & must all reach the editor unchanged.
    // That works only if the setting is split into arguments before the file name is put in, and
    // no shell reads the result.
    const QString odd = QStringLiteral("/home/me/My Mod/It's \"quoted\"; $(touch x) & more.uc");
    // The quotes group %f:%l into one argument and are then dropped, which leaves the path
    // followed by :61.
    QTest::newRow("vs code") << QStringLiteral("code -g \"%f:%l\"") << odd << 61 << QStringLiteral("code")
                             << QStringList { QStringLiteral("-g"), odd + QStringLiteral(":61") };
    QTest::newRow("kate") << QStringLiteral("kate --line %l \"%f\"") << odd << 7 << QStringLiteral("kate")
                          << QStringList { QStringLiteral("--line"), QStringLiteral("7"), odd };
    QTest::newRow("notepad++ glued line") << QStringLiteral("notepad++ -n%l \"%f\"") << odd << 216 << QStringLiteral("notepad++")
                                          << QStringList { QStringLiteral("-n216"), odd };
    // Quotes around the program keep its blanks from splitting it. %f needs no quotes to stay one
    // argument, because the split is already done when the path goes in.
    QTest::newRow("program with blanks") << QStringLiteral("\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l %f")
                                         << QStringLiteral("C:\\UT2004\\MyMod\\Classes\\A.uc") << 3
                                         << QStringLiteral("C:\\Program Files\\Notepad++\\notepad++.exe")
                                         << QStringList { QStringLiteral("-n3"),
                                                QStringLiteral("C:\\UT2004\\MyMod\\Classes\\A.uc") };
    // Without %f the file is appended as the last argument. The line number 5 has no place to go
    // and is left out.
    QTest::newRow("no %f: file last") << QStringLiteral("gedit --new-window") << odd << 5 << QStringLiteral("gedit")
                                      << QStringList { QStringLiteral("--new-window"), odd };
    QTest::newRow("upper case") << QStringLiteral("vim +%L %F") << QStringLiteral("/a.uc") << 9 << QStringLiteral("vim")
                                << QStringList { QStringLiteral("+9"), QStringLiteral("/a.uc") };
    // Placeholders are replaced in a single pass over the setting. Replacing %f first and %l
    // afterwards would also change the %l inside the file name, giving /tmp/1004%f.uc.
    QTest::newRow("file holding %l is not replaced again")
        << QStringLiteral("ed %f +%l") << QStringLiteral("/tmp/100%l%f.uc") << 4 << QStringLiteral("ed")
        << QStringList { QStringLiteral("/tmp/100%l%f.uc"), QStringLiteral("+4") };
    QTest::newRow("%% is a percent sign") << QStringLiteral("tool --x=100%% %f") << QStringLiteral("/a.uc") << 1
                                          << QStringLiteral("tool")
                                          << QStringList { QStringLiteral("--x=100%"), QStringLiteral("/a.uc") };
    QTest::newRow("no line counts as 1") << QStringLiteral("kate --line %l %f") << QStringLiteral("/a.uc") << 0
                                         << QStringLiteral("kate")
                                         << QStringList { QStringLiteral("--line"), QStringLiteral("1"),
                                                QStringLiteral("/a.uc") };
}

void TestEditorCommand::launchFor()
{
    QFETCH(QString, setting);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const EditorCommand editor(setting);
    QVERIFY(editor.isSet());
    const EditorLaunch launch = editor.launchFor(file, line);
    QCOMPARE(launch.program, program);
    QCOMPARE(launch.arguments, arguments);
}

void TestEditorCommand::blankSetting_isNotSet()
{
    QVERIFY(!EditorCommand(QString()).isSet());
    QVERIFY(!EditorCommand(QStringLiteral("   ")).isSet());
    // Asking an unset command for a launch is allowed and gives an empty program, which a caller
    // can test for before starting anything.
    QVERIFY(EditorCommand(QString()).launchFor(QStringLiteral("/a.uc"), 1).program.isEmpty());
}

void TestEditorCommand::readSetting_keepsQuotesAroundTheWholeValue()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kelvo.ini"));
    // The value begins and ends with a quote, but the two belong to different pairs: one opens the
    // program, the other closes %f. A reader that strips an outer pair would leave the program
    // split at the blank in Program Files.
    writeFile(ini, "[Main]\r\nbShowLog=false\r\nEditor=\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\"\r\n");
    const QString setting = EditorCommand::readSetting(ini);
    QCOMPARE(setting, QStringLiteral("\"C:\\Program Files\\Notepad++\\notepad++.exe\" -n%l \"%f\""));
    QCOMPARE(EditorCommand(setting).program(), QStringLiteral("C:\\Program Files\\Notepad++\\notepad++.exe"));
    // A missing settings file reads as an empty setting, the same as no editor being set.
    QVERIFY(EditorCommand::readSetting(dir.filePath(QStringLiteral("missing.ini"))).isEmpty());
}

void TestEditorCommand::readSetting_onlyFromMain()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kelvo.ini"));
    // Section and key match in any letter case, and blanks around key and value are dropped. The
    // Editor keys before and after the section check that reading neither starts too early nor
    // runs on into the next section.
    writeFile(ini, "[Compiler]\nEditor=wrong\n[main]\n  editor = kate %f  \n[Packages]\nEditor=wrong too\n");
    QCOMPARE(EditorCommand::readSetting(ini), QStringLiteral("kate %f"));
}

void TestEditorCommand::locate_winePaths_data()
{
    QTest::addColumn<QString>("logPath"); // "<tmp>" stands for the test folder in Windows form
    QTest::addColumn<QString>("expected"); // below the game folder

    QTest::newRow("C: drive") << QStringLiteral("C:\\UT2004\\MyMod\\Classes\\MyActor.uc")
                              << QStringLiteral("MyMod/Classes/MyActor.uc");
    // On a file system that tells letter case apart this path does not exist as logged, so each
    // part has to be matched against the names really in the folder.
    QTest::newRow("C: drive, other letter case")
        << QStringLiteral("c:\\ut2004\\MYMOD\\classes\\myactor.UC") << QStringLiteral("MyMod/Classes/MyActor.uc");
    // The z: link leads to the root, so what follows the drive is the whole path. With a test
    // folder /tmp/t the log would read Z:\tmp\t\prefix\drive_c and so on.
    QTest::newRow("Z: drive") << QStringLiteral("Z:<tmp>\\prefix\\drive_c\\UT2004\\MyMod\\Classes\\MyActor.uc")
                              << QStringLiteral("MyMod/Classes/MyActor.uc");
    QTest::newRow("System\\..") << QStringLiteral("C:\\UT2004\\System\\..\\MyMod\\Classes\\MyActor.uc")
                                << QStringLiteral("MyMod/Classes/MyActor.uc");
}

void TestEditorCommand::locate_winePaths()
{
#ifdef Q_OS_WIN
    QSKIP("Drive paths are real paths on Windows");
#endif
    QFETCH(QString, logPath);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    makePrefix(prefix);
    const QString game = prefix + QStringLiteral("/drive_c/UT2004");
    writeFile(game + QStringLiteral("/MyMod/Classes/MyActor.uc"), "class MyActor extends Actor;\n");
    QVERIFY(QDir().mkpath(game + QStringLiteral("/System")));

    // Off Windows toNativeSeparators leaves slashes alone, so the replace call is what makes the
    // backslashes.
    logPath.replace(QStringLiteral("<tmp>"), QDir::toNativeSeparators(dir.path()).replace(u'/', u'\\'));
    // The prefix is found from the game folder, not from $WINEPREFIX.
    const SourceLocator locator(game + QStringLiteral("/System"));
    QCOMPARE(canonical(locator.winePrefix()), canonical(prefix));
    const QString located = locator.locate(logPath);
    QCOMPARE(canonical(located), canonical(game + u'/' + expected));
    // Checks the spelling as well as the place: for a logged myactor.UC the result must end in
    // MyActor.uc, as on disk.
    QCOMPARE(QFileInfo(located).fileName(), QFileInfo(expected).fileName());
}

void TestEditorCommand::locate_relativeToSystemDir_data()
{
    QTest::addColumn<QString>("logPath");
    QTest::newRow("Windows separators") << QStringLiteral("..\\MyMod\\Classes\\MyActor.uc");
    QTest::newRow("slashes") << QStringLiteral("../MyMod/Classes/MyActor.uc");
    QTest::newRow("other letter case") << QStringLiteral("..\\mymod\\CLASSES\\MyActor.uc");
    QTest::newRow("blanks around") << QStringLiteral("  ../MyMod/Classes/MyActor.uc ");
}

void TestEditorCommand::locate_relativeToSystemDir()
{
    QFETCH(QString, logPath);
    QTemporaryDir dir;
    const QString game = dir.filePath(QStringLiteral("My Game"));
    writeFile(game + QStringLiteral("/MyMod/Classes/MyActor.uc"), "class MyActor extends Actor;\n");
    QVERIFY(QDir().mkpath(game + QStringLiteral("/System")));

    // The prefix given here does not exist, so the path has to be found from the System folder
    // alone: .. leads up to My Game, and MyMod/Classes is looked up from there.
    const QString located
        = SourceLocator(game + QStringLiteral("/System"), dir.filePath(QStringLiteral("noprefix"))).locate(logPath);
    QVERIFY2(QFileInfo(located).isFile(), qPrintable(located));
    QCOMPARE(canonical(located), canonical(game + QStringLiteral("/MyMod/Classes/MyActor.uc")));
}

void TestEditorCommand::locate_unknownDriveStaysAsLogged()
{
#ifdef Q_OS_WIN
    QSKIP("Drive paths are real paths on Windows");
#endif
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    makePrefix(prefix);
    // The prefix has links for c: and z: only. A path on G: therefore cannot be mapped and has to
    // come back unchanged, backslashes included, so the user still sees what the compiler wrote.
    const QString logged = QStringLiteral("G:\\LumpysInvasionServer\\LumpysInvasion\\Classes\\LumpysInvasion.uc");
    const QString located = SourceLocator(dir.filePath(QStringLiteral("game/System")), prefix).locate(logged);
    QCOMPARE(located, logged);
    QVERIFY(!QFileInfo::exists(located));
    // A path of blanks gives an empty text, not the System folder that an empty relative path
    // would otherwise lead to.
    QVERIFY(SourceLocator(dir.path(), prefix).locate(QStringLiteral("  ")).isEmpty());
}

void TestEditorCommand::shortPath_isThePlaceInTheGameFolder_data()
{
    QTest::addColumn<QString>("logged"); // %g is the game folder, %p the prefix
    QTest::addColumn<QString>("shown"); // %g as above
    QTest::newRow("from the System folder") << QStringLiteral("..\\MyMod\\Classes\\A.uc") << QStringLiteral("MyMod/Classes/A.uc");
    QTest::newRow("other letter case") << QStringLiteral("..\\mymod\\classes\\a.uc") << QStringLiteral("MyMod/Classes/A.uc");
    QTest::newRow("whole path inside") << QStringLiteral("%g/MyMod/Classes/A.uc") << QStringLiteral("MyMod/Classes/A.uc");
    QTest::newRow("Wine drive C") << QStringLiteral("C:\\Games\\UT2004\\MyMod\\Classes\\A.uc")
                                  << QStringLiteral("MyMod/Classes/A.uc");
    QTest::newRow("Wine drive Z") << QStringLiteral("Z:%g/MyMod/Classes/A.uc") << QStringLiteral("MyMod/Classes/A.uc");
    // A file outside the game folder keeps its whole path. B.uc is never created, so shortening
    // must not depend on the file being there.
    QTest::newRow("outside the game") << QStringLiteral("%p/Other/B.uc") << QStringLiteral("%p/Other/B.uc");
}

void TestEditorCommand::shortPath_isThePlaceInTheGameFolder()
{
#ifdef Q_OS_WIN
    QSKIP("Wine paths are a Linux matter");
#endif
    QFETCH(QString, logged);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    makePrefix(prefix);
    const QString game = prefix + QStringLiteral("/drive_c/Games/UT2004");
    writeFile(game + QStringLiteral("/MyMod/Classes/A.uc"), "class A extends Actor;");
    QVERIFY(QDir().mkpath(game + QStringLiteral("/System")));
    // Puts the real folders in place of %g and %p, which are known only once the temporary folder
    // exists. The text is taken by value, so the fetched row stays as it was and can be filled
    // again below.
    const auto fill
        = [&](QString text) { return text.replace(QStringLiteral("%g"), game).replace(QStringLiteral("%p"), prefix); };
    SourcePaths paths(game + QStringLiteral("/System"));
    QCOMPARE(QDir::fromNativeSeparators(paths.shortPath(fill(logged), game)), fill(shown));
    // Raw: the compiler's own text.
    QCOMPARE(SourcePaths(game + QStringLiteral("/System"), true).map(fill(logged)), fill(logged));

    // The error list shows the short path, and has the whole one in the tooltip and for
    // the editor and Copy; the row keeps what the compiler wrote.
    ErrorListModel model;
    model.setGame(game, game + QStringLiteral("/System"));
    model.append({ { QStringLiteral("3"), QStringLiteral("Error"), QStringLiteral("Bad"), fill(logged) } });
    const QModelIndex file = model.index(0, ErrorListModel::FileColumn);
    QCOMPARE(QDir::fromNativeSeparators(file.data().toString()), fill(shown));
    const QString full = file.data(Qt::ToolTipRole).toString();
    QVERIFY2(QFileInfo(full).isAbsolute(), qPrintable(full));
    // The whole path is asked for through column 0 here, so it must be available from a cell other
    // than the file column, and must match the tooltip.
    QCOMPARE(model.index(0, 0).data(ErrorListModel::FullPathRole).toString(), full);
    // Rows whose expected text starts with % lie outside the game, where no file was made, so only
    // the others are checked on disk.
    if (!shown.startsWith(u'%'))
        QVERIFY(QFileInfo(full).isFile());
    QCOMPARE(model.row(0).file, fill(logged));
}

void TestEditorCommand::prefixHolding_findsThePrefixAboveDriveC()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("games prefix"));
    makePrefix(prefix);
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c/Games/UT2004/System")));
    QCOMPARE(canonical(SourceLocator::prefixHolding(prefix + QStringLiteral("/drive_c/Games/UT2004/System"))), canonical(prefix));
    // A folder named drive_c without a prefix around it is just a folder.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("copy/drive_c/UT2004/System"))));
    // This tree has drive_c but no dosdevices beside it, which is what sets it apart from the
    // prefix above.
    QVERIFY(SourceLocator::prefixHolding(dir.filePath(QStringLiteral("copy/drive_c/UT2004/System"))).isEmpty());
    QVERIFY(SourceLocator::prefixHolding(QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestEditorCommand)
#include "tst_editorcommand.moc"
