// Damaged and unusual input files: game INIs, kelvo.ini and line files that the tool
// must read without a crash and rewrite without losing a byte.
#include "core/AppState.h"
#include "core/LineFile.h"
#include "core/Settings.h"
#include "packages/EditPackages.h"
#include "packages/GameSelection.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using Encoding = LineFile::Encoding;

// The bytes of a literal that holds NUL characters.
template <qsizetype N> QByteArray bin(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

class TestInputFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Rewrites the package list of bytes (reversed, plus one new package) and returns
    // the new file.
    QByteArray rewrite(const QByteArray &bytes, QStringList *names = nullptr)
    {
        const QString ini = path(QStringLiteral("Game.ini"));
        TestSupport::writeBytes(ini, bytes);
        QStringList list = readEditPackageNames(ini);
        std::reverse(list.begin(), list.end());
        list.append(QStringLiteral("MyMod"));
        WriteEditPackages(ini, list, false);
        if (names)
            *names = list;
        return TestSupport::readBytes(ini);
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // A file with a UTF-8 mark may still hold a stray 8-bit character (a line pasted
    // from an older file); the rewrite must give back that very byte, not U+FFFD.
    void utf8MarkWithStrayBytes_keepsEveryByte()
    {
        const QByteArray bytes("\xEF\xBB\xBF[Engine]\r\nName=Caf\xE9 \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\xFF\r\n"
                               "EditPackages=Core\r\nLast=\xC3\r\n");
        const LineFile file = LineFile::fromBytes(bytes);
        QCOMPARE(file.encoding, Encoding::Utf8Bom);
        QVERIFY(file.lines[1].startsWith(QStringLiteral("Name=Caf")));
        QCOMPARE(file.toBytes(), bytes);

        // A second mark after the first, or after a stray byte, is text too.
        const QByteArray marks("\xEF\xBB\xBF\xEF\xBB\xBF"
                               "A=1\r\n\xAF\xEF\xBB\xBF\r\n");
        QCOMPARE(LineFile::fromBytes(marks).toBytes(), marks);

        const QByteArray after = rewrite(bytes);
        QCOMPARE(after,
            QByteArray("\xEF\xBB\xBF[Engine]\r\nName=Caf\xE9 \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\xFF\r\n"
                       "EditPackages=Core\r\nEditPackages=MyMod\r\nLast=\xC3\r\n"));
    }

    // Shapes of game INIs met in the wild; every other line keeps its bytes and its line
    // end, and the names fill the package lines of the list's section.
    void gameIni_oddShapes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("NUL bytes") << bin("[A]\r\nX=\0\0y\r\nEditPackages=Core\r\n\0\r\n")
                                   << bin("[A]\r\nX=\0\0y\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n\0\r\n");
        QTest::newRow("no final line end") << QByteArray("[A]\nEditPackages=Core\nLast=1")
                                           << QByteArray("[A]\nEditPackages=Core\nEditPackages=MyMod\nLast=1");
        QTest::newRow("package line is the last, unterminated")
            << QByteArray("[A]\r\nEditPackages=Core") << QByteArray("[A]\r\nEditPackages=Core\r\nEditPackages=MyMod");
        // Lines before any section are a section of their own; the first with package lines
        // is the list when [Editor.EditorEngine] has none.
        QTest::newRow("package line first, before any section")
            << QByteArray("EditPackages=Core\r\n[A]\r\nEditPackages=Engine\r\n")
            << QByteArray("EditPackages=Core\r\nEditPackages=MyMod\r\n[A]\r\nEditPackages=Engine\r\n");
        // Deliberate: a hand-edited line with blanks before the key is still a package
        // line; [Editor.EditorEngine]'s lines are the list wherever that section stands.
        QTest::newRow("in a comment section and after blanks")
            << QByteArray("; x\r\n[Z]\r\n\r\n  EditPackages = Sp \r\n[Editor.EditorEngine]\r\nEditPackages=Core\r\n")
            << QByteArray("; x\r\n[Z]\r\n\r\n  EditPackages = Sp "
                          "\r\n[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
        QTest::newRow("lone CR line ends") << QByteArray("[A]\rEditPackages=Core\rB=2\r")
                                           << QByteArray("[A]\rEditPackages=Core\rEditPackages=MyMod\rB=2\r");
        QTest::newRow("empty name and no '='") << QByteArray("EditPackages=\r\nEditPackages\r\n")
                                               << QByteArray("EditPackages=\r\nEditPackages=MyMod\r\nEditPackages\r\n");
    }
    void gameIni_oddShapes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QCOMPARE(rewrite(before), after);
    }

    // A 100,000-line INI with its package lines scattered through it: the names fill
    // those lines where they stand; every other line is where it was.
    void gameIni_100000Lines()
    {
        QByteArray bytes;
        for (int i = 0; i < 100000; ++i) {
            if (i % 10000 == 5000)
                bytes += "EditPackages=Pkg" + QByteArray::number(i) + "\r\n";
            else
                bytes += "Key" + QByteArray::number(i) + "=Value \xE9\r\n";
        }
        QStringList names;
        const QByteArray after = rewrite(bytes, &names);
        QCOMPARE(names.size(), 11);
        QCOMPARE(names.first(), QStringLiteral("Pkg95000"));
        const QList<QByteArray> lines = after.split('\n');
        QCOMPARE(lines.size(), 100000 + 1 + 1);
        QCOMPARE(lines[5000], QByteArray("EditPackages=Pkg95000\r"));
        QCOMPARE(lines[5001], QByteArray("Key5001=Value \xE9\r"));
        QCOMPARE(lines[15000], QByteArray("EditPackages=Pkg85000\r"));
        QCOMPARE(lines[95000], QByteArray("EditPackages=Pkg5000\r"));
        QCOMPARE(lines[95001], QByteArray("EditPackages=MyMod\r"));
        QCOMPARE(lines[95002], QByteArray("Key95001=Value \xE9\r"));
        QCOMPARE(lines[100000], QByteArray("Key99999=Value \xE9\r"));
        QCOMPARE(lines[100001], QByteArray());
    }

    // Damaged kelvo.ini files are read without a crash; values that are not numbers
    // fall back to their defaults and nothing points outside the game table.
    void settings_damaged_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("selected");
        QTest::newRow("garbage values") << QByteArray(
            "[Main]\r\nbShowLog=maybe\r\nHWndPos=\xFF\xFE,x\r\nHWndSize=,,,\r\nActiveView=-1e9\r\n"
            "[InstalledGames]\r\nNumGames=two\r\nActiveGame=zz\r\nGame0=A|B|C|True\r\n")
                                        << 0 << -1;
        QTest::newRow("huge count") << QByteArray("[InstalledGames]\r\nNumGames=2000000000\r\nGame1=A|B|C|True\r\n") << 3 << 1;
        QTest::newRow("count over 32 bits") << QByteArray("[InstalledGames]\r\nNumGames=99999999999999\r\nGame0=A|B|C|True\r\n")
                                            << 0 << -1;
        QTest::newRow("negative count and indexes")
            << QByteArray("[InstalledGames]\r\nNumGames=-3\r\nActiveGame=-2147483648\r\nGame-1=A|B|C|True\r\n") << 0 << -1;
        QTest::newRow("missing sections") << QByteArray("just text\r\n=\r\n[\r\n]") << 0 << -1;
        QTest::newRow("too few fields") << QByteArray("[InstalledGames]\r\nNumGames=1\r\nGame0=OnlyAName\r\n") << 1 << -1;
        QTest::newRow("NUL bytes") << bin("[InstalledGames]\r\nNumGames=1\r\nGame0=A\0|B|C|True\r\n") << 1 << 0;
    }
    void settings_damaged()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, games);
        QFETCH(int, selected);
        AppState state;
        state.settingsPath = path(QStringLiteral("kelvo.ini"));
        TestSupport::writeBytes(state.settingsPath, file);
        WindowSettings window;
        ReadSettingsFile(state, window);
        QCOMPARE(state.Games.size(), games);
        QCOMPARE(savedChosenGame(state), selected);
        QCOMPARE(state.Language, QStringLiteral("int"));
        // Choosing the saved game, whatever it says, neither crashes nor ticks anything.
        SelectGame(state, state.SavedActiveGame);
        SelectGame(state, savedChosenGame(state));
        QCOMPARE(state.packages.checkedCount(), 0);
    }

    // Game folders named in any script survive kelvo.ini: a new file is 8-bit, and a
    // name the code page cannot hold must not turn into question marks.
    void settings_pathsInAnyScript_roundTrip_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("blanks, parentheses, apostrophe") << QStringLiteral("/home/me/Games (x86)/Unreal Tournament's GOTY");
        QTest::newRow("Latin letters") << QStringLiteral("/home/me/Jeux/L'Été Ünreal");
        QTest::newRow("Cyrillic") << QStringLiteral("/home/me/Игры/UT2004");
        QTest::newRow("CJK and emoji") << QStringLiteral("/home/me/ゲーム/UT 😀");
    }
    void settings_pathsInAnyScript_roundTrip()
    {
        QFETCH(QString, folder);
        AppState state;
        state.settingsPath = path(QStringLiteral("kelvo.ini"));
        state.Games.append({ QStringLiteral("UT"), folder, QStringLiteral("UT2004.ini"), false });
        WriteSettingsFile(state, WindowSettings());
        AppState again;
        again.settingsPath = state.settingsPath;
        WindowSettings window;
        ReadSettingsFile(again, window);
        QCOMPARE(again.Games.size(), 1);
        QCOMPARE(again.Games[0].Path, folder);
    }

    // Saved tick marks with damaged counts and values are restored only for the items
    // the list has.
    void settings_damagedTickMarks()
    {
        const QString gameDir = path(QStringLiteral("Game (x86) l'été"));
        QVERIFY(QDir().mkpath(gameDir + QStringLiteral("/System")));
        TestSupport::writeBytes(
            gameDir + QStringLiteral("/System/Game.ini"), "[E]\r\nEditPackages=Core\r\nEditPackages=Mine\r\n");
        AppState state;
        state.settingsPath = path(QStringLiteral("kelvo.ini"));
        TestSupport::writeBytes(state.settingsPath,
            "[Packages]\r\nNumPkg=2000000000\r\nPackage0=Core\r\nPackage1=Mine,TRUE,extra\r\nPackage2=Gone,True\r\n"
            "[InstalledGames]\r\nNumGames=1\r\nActiveGame=0\r\nGame0=G|"
                + gameDir.toUtf8() + "|Game.ini|True\r\n");
        WindowSettings window;
        ReadSettingsFile(state, window);
        QVERIFY(SelectGame(state, 0));
        QCOMPARE(state.packages.names(), (QStringList { QStringLiteral("Core"), QStringLiteral("Mine") }));
        QCOMPARE(state.packages.checkedNames(), QStringList { QStringLiteral("Mine") });
    }
};

QTEST_GUILESS_MAIN(TestInputFaults)
#include "tst_inputfaults.moc"
