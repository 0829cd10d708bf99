/*
 * Tests the name check and the skeleton writer for a new package. The name check is table driven:
 * each row gives the packages already listed, a name and the problem expected, and the problem is
 * then mapped to the key of its warning text. The skeleton tests work on temporary folders and
 * look at the disk afterwards: the exact bytes written, parents created, an existing class file
 * kept, and a FileError for a blocked folder or for a name that could lead out of the game folder.
 */
#include "core/FileError.h"
#include "packages/NewPackage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Lets the enum travel through the QVariant cells of a QTest data table, so that addColumn and
// QFETCH accept it.
Q_DECLARE_METATYPE(NewPackageProblem)

class TestNewPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows also fix the order of the tests: duplicate, then empty, then length, then
    // characters. A name with several faults is reported for the first of them.
    void checkName_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<NewPackageProblem>("problem");
        QTest::addColumn<QString>("messageKey");
        const QStringList list { QStringLiteral("Core"), QStringLiteral("MyMod") };
        QTest::newRow("exact duplicate") << list << "MyMod" << NewPackageProblem::AlreadyListed << "Msg5";
        // Deliberate: the compiler takes package names without regard to letter case, so
        // "mymod" beside "MyMod" would be a second folder on Linux for one package.
        QTest::newRow("other letter case is the same package") << list << "mymod" << NewPackageProblem::AlreadyListed << "Msg5";
        QTest::newRow("empty") << list << "" << NewPackageProblem::Empty << "Msg6";
        QTest::newRow("blanks only") << list << "   " << NewPackageProblem::Empty << "Msg6";
        QTest::newRow("three characters") << list << "Abc" << NewPackageProblem::TooShort << "Msg7";
        // Seven characters as typed but three once trimmed, so the length test fails before the
        // blanks can count as invalid characters.
        QTest::newRow("short after trimming") << list << "  Abc  " << NewPackageProblem::TooShort << "Msg7";
        QTest::newRow("four characters pass the length test") << list << "Ab_1" << NewPackageProblem::None << "";
        // Trimming serves the length test only. Trimmed, this would be the listed MyMod, but the
        // duplicate test compares the name as typed, and the blank then fails the character test.
        QTest::newRow("leading blank fails the character test")
            << list << " MyMod" << NewPackageProblem::InvalidCharacter << "Msg8";
        QTest::newRow("hyphen") << list << "Pkg-2" << NewPackageProblem::InvalidCharacter << "Msg8";
        QTest::newRow("separator") << list << "My/Mod" << NewPackageProblem::InvalidCharacter << "Msg8";
        QTest::newRow("dot dot") << list << "..Mod" << NewPackageProblem::InvalidCharacter << "Msg8";
        QTest::newRow("non-ASCII letter") << list << QStringLiteral("MyMöd") << NewPackageProblem::InvalidCharacter << "Msg8";
        // The duplicate test comes first, even for a name that would fail a later test.
        QTest::newRow("listed short name") << QStringList { "Abc" } << "Abc" << NewPackageProblem::AlreadyListed << "Msg5";
    }
    void checkName()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, name);
        QFETCH(NewPackageProblem, problem);
        QFETCH(QString, messageKey);
        QCOMPARE(checkNewPackageName(listed, name), problem);
        // NewPackageProblem::None has no message, so the optional is empty and the null QString
        // compares equal to the empty key of that row.
        const std::optional<Msg> warning = newPackageMessage(problem);
        QCOMPARE(warning ? UiText::key(*warning) : QString(), messageKey);
    }

    // The file must have CRLF line ends and a blank line after the declaration, so bytes are
    // compared and not text. The path is spelled out once and skeletonClassPath must agree with
    // it.
    void skeleton_hasExactBytes()
    {
        QTemporaryDir game;
        createPackageSkeleton(game.path(), QStringLiteral("MyMod"));
        const QString path = game.path() + QStringLiteral("/MyMod/Classes/MyMod.uc");
        QCOMPARE(skeletonClassPath(game.path(), QStringLiteral("MyMod")), path);
        QCOMPARE(TestSupport::readBytes(path), QByteArray("class MyMod extends Actor;\r\n\r\ndefaultproperties\r\n{\r\n}\r\n"));
    }

    void skeleton_createsMissingParents()
    {
        QTemporaryDir root;
        // Neither Games nor the folder below it exists yet, so the call has to create four levels
        // of folders.
        const QString game = root.path() + QStringLiteral("/Games/UT2004");
        createPackageSkeleton(game, QStringLiteral("Ab_1"));
        QVERIFY(QFileInfo(game + QStringLiteral("/Ab_1/Classes")).isDir());
        QVERIFY(QFileInfo::exists(game + QStringLiteral("/Ab_1/Classes/Ab_1.uc")));
    }

    // A class file already there holds the user's work. Its superclass and its bare LF differ from
    // the skeleton's text, so even a partial rewrite would show.
    void skeleton_keepsAnExistingClassFile()
    {
        QTemporaryDir game;
        QVERIFY(QDir(game.path()).mkpath(QStringLiteral("MyMod/Classes")));
        const QString path = game.path() + QStringLiteral("/MyMod/Classes/MyMod.uc");
        TestSupport::writeBytes(path, "class MyMod extends Mutator;\n");
        createPackageSkeleton(game.path(), QStringLiteral("MyMod"));
        QCOMPARE(TestSupport::readBytes(path), QByteArray("class MyMod extends Mutator;\n"));
    }

    void skeleton_blockedFolderThrows()
    {
        QTemporaryDir game;
        // A plain file where the package folder should be.
        TestSupport::writeBytes(game.path() + QStringLiteral("/MyMod"), "x");
        QVERIFY_THROWS_EXCEPTION(FileError, createPackageSkeleton(game.path(), QStringLiteral("MyMod")));
    }

    void skeleton_refusesNamesOutsideTheGameFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("parent then name") << "../Evil";
        QTest::newRow("backslash") << "..\\Evil";
        QTest::newRow("subfolder") << "Sub/Pkg";
        QTest::newRow("drive") << "C:Evil";
        QTest::newRow("empty") << "";
    }
    void skeleton_refusesNamesOutsideTheGameFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString game = root.path() + QStringLiteral("/Game");
        QVERIFY(QDir().mkpath(game));
        // Written as try and catch, since the message is examined too. QFAIL leaves the function
        // when nothing is thrown.
        try {
            createPackageSkeleton(game, name);
            QFAIL("no error");
        } catch (const FileError &e) {
            // The message must quote the refused name. For the empty name contains() is true of
            // any message, so that row rests on the throw and on the folder checks below.
            QVERIFY(e.message().contains(name));
        }
        // A name such as ../Evil would appear beside Game, which this line catches. On Linux a
        // backslash or a colon is an ordinary character, so those names would land inside Game,
        // which the next check catches.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Game" });
        QVERIFY(QDir(game).isEmpty());
    }
};

// The tests need no windows, so they run under a QCoreApplication. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNewPackage)
#include "tst_newpackage.moc"
