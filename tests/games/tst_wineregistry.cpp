/*
 * Tests the Wine registry reader on hand-written files, so no Wine is needed. The helpers build
 * registry text and a prefix folder with drive links. The parse tests feed bytes straight to
 * WineRegistryFile, the prefix tests write system.reg and user.reg and read them through
 * WineGameRegistry, and the last test runs FindGames over the whole chain. Each test that touches
 * the disk uses its own temporary folder, so the tests share no state and can run in any order.
 */
#include "core/Settings.h"
#include "games/FindGames.h"
#include "games/WineGameRegistry.h"
#include "games/WineRegistryFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The two system headers differ in the #arch line alone, which lets the prefix tests compare a
// 64-bit with a 32-bit prefix.
const QByteArray systemHeader64 = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
const QByteArray systemHeader32 = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n";
const QByteArray userHeader
    = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n";

// One key as Wine saves it: the escaped path, a modification time, a #time line, values.
QByteArray key(const QByteArray &escapedPath, const QByteArray &values)
{
    // The arguments are file text, so a C++ literal needs four backslashes for one separator. Each
    // value line brings its own line end, and the last one added here leaves a blank line before
    // the next key. All keys carry the same times, so two definitions of a key differ in their
    // place in the file, not in age.
    return "[" + escapedPath + "] 1700000000\n#time=1da1b2c3d4e5f60\n" + values + "\n";
}

// The parent folder must exist, and an existing file is overwritten. The bytes are on disk when
// this returns, because the QFile closes as it goes out of scope. QVERIFY returns without a value
// on failure, which is why this helper and the next two return void.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void makeGame(const QString &folder, const QStringList &inis)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/System")));
    for (const QString &ini : inis)
        writeFile(folder + QStringLiteral("/System/") + ini, "[Engine.Engine]\n");
}

// A prefix whose dosdevices link c: to ../drive_c and z: to the file system's root.
void makePrefix(const QString &prefix)
{
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c")));
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    // A relative link target counts from the folder that holds the link, so this one leads from
    // dosdevices to the prefix's own drive_c. link() does not replace an existing file, so a
    // prefix can be made once per folder.
    QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
    QVERIFY(QFile::link(QStringLiteral("/"), prefix + QStringLiteral("/dosdevices/z:")));
}

// Expects an absolute path, whose leading slash becomes the root of Z:. For example, /tmp/a gives
// Z:\tmp\a.
QString toWindows(const QString &hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A host path as it appears inside a Wine string: every backslash doubled.
QByteArray escapedWindows(const QString &hostPath)
{
    // /tmp/a gives Z:\\tmp\\a. toLatin1() adds no \x escapes, so a caller must write non-ASCII
    // letters as escapes itself.
    return toWindows(hostPath).replace(QStringLiteral("\\"), QStringLiteral("\\\\")).toLatin1();
}

} // namespace

class TestWineRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls a slot ending in _data to fill the table for the test of the same name, which
    // then runs once per row.
    void parse_valueEscapes_data();
    void parse_valueEscapes();
    void parse_keyNamesWithEscapesAndNonAscii();
    void parse_hexStringContinuedOverLines();
    void parse_otherTypesAreNotStrings();
    void parse_damagedContinuationKeepsTheNextKey();
    void parse_laterDefinitionOfAValueWins();
    void subKeys_comeFromDeeperKeysAndIgnoreCase();
    void load_missingFileIsEmpty();

    void prefix64_readsWow6432NodeThenSoftwareThenUser();
    void prefix32_readsSoftware();
    void prefix_missingFilesFindNothing();
    void prefix_missingFolderGivesEmptyPath();

    void toHostPath_mapsThroughDosdevices_data();
    void toHostPath_mapsThroughDosdevices();
    void findGames_probesTheMappedFolder();
};

void TestWineRegistry::parse_valueEscapes_data()
{
    // This column holds the text after the equals sign, with its quotes and any type prefix. Raw
    // string literals keep the backslashes just as they stand in the file.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    QTest::newRow("backslashes") << QByteArray(R"("C:\\Games\\UT2004")") << QStringLiteral("C:\\Games\\UT2004");
    QTest::newRow("quote") << QByteArray(R"("say \"hi\"")") << QStringLiteral("say \"hi\"");
    // A hex escape ends at the first character that is not a hex digit: the n stops it after dc.
    QTest::newRow("short hex before non-hex") << QByteArray(R"("\xdcnreal")") << QStringLiteral("Ünreal");
    // At most four hex digits belong to an escape. \x00e9 gives é, and the 2 stays text although
    // it is a hex digit too.
    QTest::newRow("four-digit hex before hex digit") << QByteArray(R"("Caf\x00e92")") << QStringLiteral("Café2");
    QTest::newRow("cjk") << QByteArray(R"("\x30b2\x30fc\x30e0")") << QStringLiteral("ゲーム");
    // The two escapes are the UTF-16 halves of one character, U+1F3AE, and must stay next to each
    // other in the result.
    QTest::newRow("surrogate pair") << QByteArray(R"("\xd83c\xdfae")") << QStringLiteral("🎮");
    QTest::newRow("control escapes") << QByteArray(R"("a\tb\nc\rd")") << QStringLiteral("a\tb\nc\rd");
    // Octal escapes take up to three digits. \1 ends at the y, while \001 is full and leaves the 2
    // as text.
    QTest::newRow("octal") << QByteArray(R"("x\1y\0012")")
                           << (QStringLiteral("x") + QChar(1) + QStringLiteral("y") + QChar(1) + QStringLiteral("2"));
    // With no hex digit after it, the x stands for itself and just the backslash is dropped.
    QTest::newRow("x without digits") << QByteArray(R"("\xyz")") << QStringLiteral("xyz");
    // str(2) is read like a plain string, and the variable in it stays unexpanded.
    QTest::newRow("expand string") << QByteArray(R"(str(2):"%ProgramFiles%\\UT")") << QStringLiteral("%ProgramFiles%\\UT");
    // A null QString compares equal to an empty one, so QString() fits as the expected value.
    QTest::newRow("empty") << QByteArray(R"("")") << QString();
}

void TestWineRegistry::parse_valueEscapes()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    const WineRegistryFile reg = WineRegistryFile::parse(systemHeader64 + key("Software\\\\Test", "\"Folder\"=" + data + "\n"));
    QCOMPARE(reg.stringValue(QStringLiteral("Software\\Test"), QStringLiteral("Folder")), expected);
}

void TestWineRegistry::parse_keyNamesWithEscapesAndNonAscii()
{
    // Brackets inside a key name are escaped, or the name would seem to end early. In the second
    // key the file has three backslashes in a row: two for the separator and one that starts \xdc.
    const QByteArray file = systemHeader64
        + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Unreal \\[Gold\\]", "\"Folder\"=\"C:\\\\Gold\"\n")
        + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\\\xdcnreal", "\"Folder\"=\"C:\\\\\\xdcnreal\"\n")
        + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Caf\\x00e9", "\"F\\x00f6lder\"=\"x\"\n@=\"default\"\n");
    const WineRegistryFile reg = WineRegistryFile::parse(file);
    const QString apps = QStringLiteral("Software\\Unreal Technology\\Installed Apps");
    // Names come back unescaped and in file order, not sorted. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(
        reg.subKeys(apps), (QStringList { QStringLiteral("Unreal [Gold]"), QStringLiteral("Ünreal"), QStringLiteral("Café") }));
    QCOMPARE(reg.stringValue(apps + QStringLiteral("\\Unreal [Gold]"), QStringLiteral("Folder")), QStringLiteral("C:\\Gold"));
    // Ignoring case has to cover ü and Ü as well as ASCII letters, for key names and value names
    // alike.
    QCOMPARE(reg.stringValue(apps + QStringLiteral("\\ünreal"), QStringLiteral("folder")), QStringLiteral("C:\\Ünreal"));
    QCOMPARE(reg.stringValue(apps + QStringLiteral("\\Café"), QStringLiteral("Földer")), QStringLiteral("x"));
    // An empty value name asks for the key's default value, which the file writes as @.
    QCOMPARE(reg.stringValue(apps + QStringLiteral("\\Café"), QString()), QStringLiteral("default"));
}

void TestWineRegistry::parse_hexStringContinuedOverLines()
{
    // A REG_SZ without its terminating zero is saved as hex(1) in UTF-16LE, and Wine
    // breaks long hex data into lines ending in "\".
    const QByteArray values = "\"Folder\"=hex(1):43,00,3a,00,5c,00,55,00,54,00,32,00,30,00,30,00,34,00,\\\n"
                              "  5c,00,dc,00\n"
                              "\"Other\"=hex(2):41,00,00,00\n";
    const WineRegistryFile reg = WineRegistryFile::parse(systemHeader64 + key("Software\\\\Test", values));
    // Each pair of bytes is one character, low byte first: 43,00 is C and dc,00 is Ü. The break
    // falls between two characters, and the indent of the second line must be skipped.
    QCOMPARE(reg.stringValue(QStringLiteral("Software\\Test"), QStringLiteral("Folder")), QStringLiteral("C:\\UT2004\\Ü"));
    // 41,00 is A, and the 00,00 after it is the terminator, which must not end up in the text.
    QCOMPARE(reg.stringValue(QStringLiteral("Software\\Test"), QStringLiteral("Other")), QStringLiteral("A"));
}

void TestWineRegistry::parse_otherTypesAreNotStrings()
{
    // The binary value runs over two lines and stands before a plain string, so reading "After"
    // shows that the parser finds its place again after values it does not return as text.
    const QByteArray values = "\"Dword\"=dword:00000001\n"
                              "\"Binary\"=hex:01,02,03,\\\n  04,05\n"
                              "\"Multi\"=str(7):\"a\\0b\\0\"\n"
                              "\"After\"=\"still read\"\n";
    const WineRegistryFile reg = WineRegistryFile::parse(systemHeader64 + key("Software\\\\Test", values));
    const QString k = QStringLiteral("Software\\Test");
    QVERIFY(reg.stringValue(k, QStringLiteral("Dword")).isEmpty());
    QVERIFY(reg.stringValue(k, QStringLiteral("Binary")).isEmpty());
    QVERIFY(reg.stringValue(k, QStringLiteral("Multi")).isEmpty());
    QCOMPARE(reg.stringValue(k, QStringLiteral("After")), QStringLiteral("still read"));
}

void TestWineRegistry::parse_damagedContinuationKeepsTheNextKey()
{
    // Hex data ending in a backslash followed by a blank line must not swallow the
    // game key below it.
    const QByteArray file = systemHeader64 + key("Software\\\\A", "\"X\"=hex:41,\\\\\n")
        + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\UT", "\"Folder\"=\"C:\\\\UT\"\n");
    const WineRegistryFile reg = WineRegistryFile::parse(file);
    const QString game = QStringLiteral("Software\\Unreal Technology\\Installed Apps\\UT");
    // key() puts a blank line between the broken value and this key. Checking for the key first
    // tells a lost key from a lost value.
    QVERIFY(reg.hasKey(game));
    QCOMPARE(reg.stringValue(game, QStringLiteral("Folder")), QStringLiteral("C:\\UT"));
}

void TestWineRegistry::parse_laterDefinitionOfAValueWins()
{
    // Key and value are spelled in different letter case, so the second definition replaces the
    // first only if both names are matched without regard to case.
    const QByteArray file
        = systemHeader64 + key("Software\\\\Test", "\"Folder\"=\"first\"\n") + key("software\\\\TEST", "\"FOLDER\"=\"second\"\n");
    const WineRegistryFile reg = WineRegistryFile::parse(file);
    QCOMPARE(reg.stringValue(QStringLiteral("Software\\Test"), QStringLiteral("Folder")), QStringLiteral("second"));
}

void TestWineRegistry::subKeys_comeFromDeeperKeysAndIgnoreCase()
{
    // UT2004 first appears just as a parent of Patches\3369 and then again as ut2004; it must be
    // listed once, in the spelling seen first. "Installed AppsX" begins with the same text but is
    // another key, and "Top" is a value, not a subkey.
    const QByteArray file = systemHeader64
        + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\UT2004\\\\Patches\\\\3369", "\"V\"=\"1\"\n")
        + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\ut2004", "\"Folder\"=\"C:\\\\UT2004\"\n")
        + key("Software\\\\Unreal Technology\\\\Installed AppsX\\\\NotAGame", "\"Folder\"=\"C:\\\\No\"\n")
        + key("Software\\\\Unreal Technology\\\\Installed Apps", "\"Top\"=\"x\"\n");
    const WineRegistryFile reg = WineRegistryFile::parse(file);
    QCOMPARE(
        reg.subKeys(QStringLiteral("software\\unreal technology\\installed apps")), QStringList { QStringLiteral("UT2004") });
    // No section in the file names this key itself; it exists because deeper keys imply it.
    QVERIFY(reg.hasKey(QStringLiteral("Software\\Unreal Technology")));
    QVERIFY(!reg.hasKey(QStringLiteral("Software\\Epic")));
}

void TestWineRegistry::load_missingFileIsEmpty()
{
    QTemporaryDir dir;
    // A file that cannot be found gives an empty registry that can still be queried.
    const WineRegistryFile reg = WineRegistryFile::load(dir.filePath(QStringLiteral("system.reg")));
    QVERIFY(reg.subKeys(QStringLiteral("Software")).isEmpty());
}

void TestWineRegistry::prefix64_readsWow6432NodeThenSoftwareThenUser()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    makePrefix(prefix);
    // The Software keys stand before the Wow6432Node ones on purpose, so the result shows the
    // order in which the views are read and not the order in the file.
    writeFile(prefix + QStringLiteral("/system.reg"),
        systemHeader64
            + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Unreal Tournament", "\"Folder\"=\"C:\\\\64bit\"\n")
            + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Zeta", "\"Folder\"=\"C:\\\\Zeta\"\n")
            + key("Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\UNREAL TOURNAMENT",
                "\"Folder\"=\"C:\\\\UnrealTournament\"\n")
            + key("Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\UT2004", "\"Folder\"=\"C:\\\\UT2004\"\n"));
    writeFile(prefix + QStringLiteral("/user.reg"),
        userHeader + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Pariah", "\"Folder\"=\"C:\\\\Pariah\"\n")
            + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\UT2004", "\"Folder\"=\"C:\\\\UserUT\"\n"));

    // drive_c has to exist by now, or canonicalFilePath() would return an empty text. The game
    // folders are not created, since mapping a path does not need them.
    const QString driveC = QFileInfo(prefix + QStringLiteral("/drive_c")).canonicalFilePath();
    const QList<InstalledApp> apps = WineGameRegistry(prefix).installedApps();
    // A name keeps the spelling and folder of the view read first. UNREAL TOURNAMENT hides the
    // 64-bit C:\64bit, and UT2004 hides the user's C:\UserUT. Within one view the file order
    // stays, so six keys give these four entries.
    const QList<InstalledApp> expected = {
        { QStringLiteral("UNREAL TOURNAMENT"), driveC + QStringLiteral("/UnrealTournament") },
        { QStringLiteral("UT2004"), driveC + QStringLiteral("/UT2004") },
        { QStringLiteral("Zeta"), driveC + QStringLiteral("/Zeta") },
        { QStringLiteral("Pariah"), driveC + QStringLiteral("/Pariah") },
    };
    QCOMPARE(apps, expected);
}

void TestWineRegistry::prefix32_readsSoftware()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    makePrefix(prefix);
    // A 32-bit prefix keeps its games directly below Software. There is no user.reg here, which
    // must not stop system.reg from being read.
    writeFile(prefix + QStringLiteral("/system.reg"),
        systemHeader32 + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Deus Ex", "\"Folder\"=\"C:\\\\DeusEx\"\n"));

    const QString driveC = QFileInfo(prefix + QStringLiteral("/drive_c")).canonicalFilePath();
    const QList<InstalledApp> expected = { { QStringLiteral("Deus Ex"), driveC + QStringLiteral("/DeusEx") } };
    QCOMPARE(WineGameRegistry(prefix).installedApps(), expected);
}

void TestWineRegistry::prefix_missingFilesFindNothing()
{
    QTemporaryDir dir;
    // Not even the prefix folder exists, and the result is an empty list.
    QVERIFY(WineGameRegistry(dir.filePath(QStringLiteral("nothing-here"))).installedApps().isEmpty());
}

void TestWineRegistry::prefix_missingFolderGivesEmptyPath()
{
    QTemporaryDir dir;
    const QString prefix = dir.path();
    makePrefix(prefix);
    // Rune has no Folder value and Wot has one of the wrong type. Both stay in the list with an
    // empty path, so a game is not lost because its folder is unknown.
    writeFile(prefix + QStringLiteral("/system.reg"),
        systemHeader64 + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Rune", "\"Version\"=\"1.07\"\n")
            + key("Software\\\\Unreal Technology\\\\Installed Apps\\\\Wot", "\"Folder\"=dword:00000001\n"));
    const QList<InstalledApp> expected = { { QStringLiteral("Rune"), QString() }, { QStringLiteral("Wot"), QString() } };
    QCOMPARE(WineGameRegistry(prefix).installedApps(), expected);
}

void TestWineRegistry::toHostPath_mapsThroughDosdevices_data()
{
    QTest::addColumn<QString>("windowsPath");
    QTest::addColumn<QString>("hostRelative"); // below the temporary folder; "!" = unchanged

    QTest::newRow("c drive") << QStringLiteral("C:\\Games\\UT2004") << QStringLiteral("prefix/drive_c/Games/UT2004");
    // The result carries the spelling found on disk, Games/UT2004, and not that of the registry.
    QTest::newRow("lower-case drive, other letter case")
        << QStringLiteral("c:\\games\\ut2004") << QStringLiteral("prefix/drive_c/Games/UT2004");
    // The folder Other is not created, so ".." has to cancel it without finding it on disk.
    QTest::newRow("trailing separator and dots")
        << QStringLiteral("C:\\Games\\.\\Other\\..\\UT2004\\") << QStringLiteral("prefix/drive_c/Games/UT2004");
    // Games exists and New Game does not, so the missing part is kept as written.
    QTest::newRow("not yet existing folder")
        << QStringLiteral("C:\\Games\\New Game") << QStringLiteral("prefix/drive_c/Games/New Game");
    // The result names the target of the d: link, not a path through dosdevices.
    QTest::newRow("linked drive") << QStringLiteral("D:\\Unreal") << QStringLiteral("cdrom/Unreal");
    QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("cdrom");
    // With no link for Q: and no drive letter in a UNC path, there is nothing to map, and both
    // come back with their backslashes.
    QTest::newRow("unknown drive") << QStringLiteral("Q:\\UT") << QStringLiteral("!");
    QTest::newRow("unc path") << QStringLiteral("\\\\server\\share") << QStringLiteral("!");
}

void TestWineRegistry::toHostPath_mapsThroughDosdevices()
{
    QFETCH(QString, windowsPath);
    QFETCH(QString, hostRelative);

    QTemporaryDir dir;
    // Mapped paths have their links resolved, so the base must be resolved too, or a temporary
    // folder reached through a link would not compare equal.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString prefix = base + QStringLiteral("/prefix");
    makePrefix(prefix);
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/drive_c/Games/UT2004")));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/cdrom/Unreal")));
    // This drive leads out of the prefix, as a mounted disc would.
    QVERIFY(QFile::link(base + QStringLiteral("/cdrom"), prefix + QStringLiteral("/dosdevices/d:")));

    const QString expected = hostRelative == QLatin1String("!") ? windowsPath : base + QLatin1Char('/') + hostRelative;
    QCOMPARE(WineGameRegistry(prefix).toHostPath(windowsPath), expected);
}

void TestWineRegistry::findGames_probesTheMappedFolder()
{
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString prefix = base + QStringLiteral("/prefix");
    makePrefix(prefix);
    makeGame(prefix + QStringLiteral("/drive_c/UT2004"), { QStringLiteral("UT2004.ini") });
    const QString outside = base + QStringLiteral("/Spiele/Ünreal");
    makeGame(outside, { QStringLiteral("Unreal.ini"), QStringLiteral("UnrealTournament.ini") });
    // Wine writes the folder outside the prefix with a \x escape for the non-ASCII letter.
    const QByteArray outsideEscaped = escapedWindows(base) + "\\\\Spiele\\\\\\xdcnreal";
    // The games are written in the order UT2004, Unreal, Lost, the reverse of the rows expected
    // below, so a missing sort would show.
    writeFile(prefix + QStringLiteral("/system.reg"),
        systemHeader64
            + key("Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\UT2004", "\"Folder\"=\"C:\\\\UT2004\"\n")
            + key("Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\Unreal",
                "\"Folder\"=\"" + outsideEscaped + "\"\n")
            + key("Software\\\\Wow6432Node\\\\Unreal Technology\\\\Installed Apps\\\\Lost", "\"Folder\"=\"Q:\\\\Lost\"\n"));

    GameEditorState editor;
    FindGames(WineGameRegistry(prefix), editor);
    QCOMPARE(editor.rows.size(), 3);
    // Q: has no link, so the row keeps the Windows path and names no ini file.
    QCOMPARE(editor.rows[0], (TestSupport::gameRow(QStringLiteral("Lost"), QStringLiteral("Q:\\Lost"), QString())));
    // Unreal before UT2004 needs a sort that ignores case: by plain character codes, T comes
    // before n.
    QCOMPARE(editor.rows[1],
        (TestSupport::gameRow(
            QStringLiteral("Unreal"), outside, QStringLiteral("Unreal.ini"), { QStringLiteral("UnrealTournament.ini") })));
    QCOMPARE(editor.rows[2],
        (TestSupport::gameRow(
            QStringLiteral("UT2004"), prefix + QStringLiteral("/drive_c/UT2004"), QStringLiteral("UT2004.ini"))));
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestWineRegistry)
#include "tst_wineregistry.moc"
