/*
 * Exercises the reading and writing of a package's settings with real files. The tests that touch
 * the disk build a game folder in their own QTemporaryDir, call the read or write function, then
 * compare folders, bytes or the state read back, so nothing passes from one test to the next.
 * Flags and asset folders are addressed by position, so the expected values depend on the name
 * order that the first test pins down. Refused names and failed writes are checked by the
 * FileError thrown and by what is left on disk.
 */
#include "core/FileError.h"
#include "core/IniStore.h"
#include "core/LineFile.h"
#include "packages/PackageSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const std::array<bool, kAssetFolderCount> kNoFolders {};

// Sets the given positions, which follow packageFlagNames(): { 0, 5 } ticks AllowDownload and
// Need. Positions are not range checked, so they must stay below kPackageFlagCount.
PackageFlags flagsOf(std::initializer_list<int> ticked)
{
    PackageFlags flags {};
    for (int i : ticked)
        flags[i] = true;
    return flags;
}

void makeFolders(const QString &root, const QStringList &folders)
{
    for (const QString &f : folders)
        QVERIFY(QDir(root).mkpath(f));
}

} // namespace

class TestPackageSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The numbers given to flagsOf() and the three-part folder arrays in the other tests rely on
    // this order, so reordering a list changes what those tests mean too.
    void names_inDialogOrder()
    {
        QCOMPARE(packageFlagNames(),
            (QStringList { "AllowDownload", "ClientOptional", "ServerSideOnly", "BrokenLinks", "Unsecure", "Need" }));
        QCOMPARE(assetFolderNames(), (QStringList { "Models", "Sounds", "Textures" }));
    }

    void read_existingFoldersOnly()
    {
        QTemporaryDir game;
        makeFolders(game.path(), { "MyMod/Classes", "MyMod/Textures" });
        const PackageSettingsState s = readPackageSettings(game.path(), QStringLiteral("MyMod"));
        QVERIFY(s.packageFolderExists);
        QCOMPARE(s.assetFolders, (std::array<bool, 3> { false, false, true }));
        QVERIFY(!s.upkgExists);
        QCOMPARE(s.flags, PackageFlags {});
    }

    void read_missingPackageFolder()
    {
        QTemporaryDir game;
        const PackageSettingsState s = readPackageSettings(game.path(), QStringLiteral("MyMod"));
        QVERIFY(!s.packageFolderExists);
        QVERIFY(!s.upkgExists);
    }

    void read_flagsFromUpkg()
    {
        QTemporaryDir game;
        makeFolders(game.path(), { "MyMod/Classes" });
        // Any letter case, missing keys read as false, keys out of order, other sections ignored.
        TestSupport::writeBytes(game.path() + "/MyMod/Classes/MyMod.upkg",
            "[Flags]\nNeed=TRUE\nallowdownload=true\nServerSideOnly=False\nUnsecure=yes\n\n"
            "[Other]\nClientOptional=True\n");
        const PackageSettingsState s = readPackageSettings(game.path(), QStringLiteral("MyMod"));
        QVERIFY(s.upkgExists);
        // Position 5 comes from Need=TRUE and 0 from allowdownload=true. "yes" does not count as
        // true, BrokenLinks has no line, and ClientOptional=True stands under [Other], so these
        // stay false.
        QCOMPARE(s.flags, flagsOf({ 0, 5 }));
    }

    // Evil really exists beside Game with a readable .upkg, so following "../Evil" would find
    // both. The two false results therefore come from refusing the name, here without an
    // exception.
    void read_unsafeNameLooksAtNothing()
    {
        QTemporaryDir root;
        makeFolders(root.path(), { "Game", "Evil/Classes" });
        TestSupport::writeBytes(root.path() + "/Evil/Classes/Evil.upkg", "[Flags]\nAllowDownload=True\n");
        const PackageSettingsState s = readPackageSettings(root.path() + "/Game", QStringLiteral("../Evil"));
        QVERIFY(!s.packageFolderExists);
        QVERIFY(!s.upkgExists);
    }

    // MyMod does not exist beforehand, so the write also has to create the folders down to
    // Classes. A new file gets CRLF line ends, and unticked flags are written out as False.
    void write_newUpkgHasAllSixKeysInOrder()
    {
        QTemporaryDir game;
        writePackageSettings(game.path(), QStringLiteral("MyMod"), kNoFolders, flagsOf({ 0, 2 }));
        QCOMPARE(TestSupport::readBytes(game.path() + "/MyMod/Classes/MyMod.upkg"),
            QByteArray("[Flags]\r\nAllowDownload=True\r\nClientOptional=False\r\nServerSideOnly=True\r\n"
                       "BrokenLinks=False\r\nUnsecure=False\r\nNeed=False\r\n"));
    }

    void write_createsTickedFoldersAndKeepsExistingOnes()
    {
        QTemporaryDir game;
        makeFolders(game.path(), { "MyMod/Classes", "MyMod/Textures" });
        TestSupport::writeBytes(game.path() + "/MyMod/Textures/Skin.utx", "data");
        // Models is unticked and absent, so it stays absent; Sounds is created; Textures is
        // already there and must keep its content.
        writePackageSettings(game.path(), QStringLiteral("MyMod"), { false, true, true }, PackageFlags {});
        QVERIFY(!QFileInfo::exists(game.path() + "/MyMod/Models"));
        QVERIFY(QFileInfo(game.path() + "/MyMod/Sounds").isDir());
        QCOMPARE(TestSupport::readBytes(game.path() + "/MyMod/Textures/Skin.utx"), QByteArray("data"));
        const PackageSettingsState s = readPackageSettings(game.path(), QStringLiteral("MyMod"));
        QCOMPARE(s.assetFolders, (std::array<bool, 3> { false, true, true }));
        QVERIFY(s.upkgExists);
    }

    // The file keeps its own line ends (LF here) as well as every line it does not set.
    void write_keepsDescriptionAndOtherKeys()
    {
        QTemporaryDir game;
        makeFolders(game.path(), { "MyMod/Classes" });
        const QString path = game.path() + "/MyMod/Classes/MyMod.upkg";
        TestSupport::writeBytes(path,
            "[Flags]\nAllowDownload=False\nServerSideOnly=True\nClientOptional=False\nOfficial=False\n\n"
            "[Package_Description]\nMyMod adds a few server side tools.\n"
            "Press F2 to see the menu.\n\n");
        writePackageSettings(game.path(), QStringLiteral("MyMod"), kNoFolders, flagsOf({ 0, 4 }));
        // AllowDownload and ServerSideOnly change in place, in the file's own order. BrokenLinks,
        // Unsecure and Need had no line, so they are added at the end of [Flags], after Official
        // but before the blank line.
        QCOMPARE(TestSupport::readBytes(path),
            QByteArray("[Flags]\nAllowDownload=True\nServerSideOnly=False\nClientOptional=False\nOfficial=False\n"
                       "BrokenLinks=False\nUnsecure=True\nNeed=False\n\n"
                       "[Package_Description]\nMyMod adds a few server side tools.\n"
                       "Press F2 to see the menu.\n\n"));
    }

    void write_realUpkgKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QString>("source");
        const QString dir = TestSupport::realWorldDir();
        const QStringList files
            = dir.isEmpty() ? QStringList() : QDir(dir + "/upkg").entryList({ "*.upkg" }, QDir::Files, QDir::Name);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir + "/upkg/" + f;
        // A single row with an empty source lets the test body run and report the lack of samples.
        if (files.isEmpty())
            QTest::newRow("no real .upkg files") << QString();
    }
    // Works on a copy, so the sample itself is only read. Samples differ, hence the comparison by
    // lines: if a file has 10 lines and 4 of them are flags, the 6 others must survive and the
    // result must have 6 + 6 = 12 lines.
    void write_realUpkgKeepsEveryOtherLine()
    {
        QFETCH(QString, source);
        KELVO_REQUIRE_REALWORLD(QStringLiteral("upkg"));
        QVERIFY2(!source.isEmpty(), "the folder of real samples holds no .upkg file");
        QTemporaryDir game;
        makeFolders(game.path(), { "Pkg/Classes" });
        const QString path = game.path() + "/Pkg/Classes/Pkg.upkg";
        const QByteArray original = TestSupport::readBytes(source);
        TestSupport::writeBytes(path, original);

        const PackageFlags flags = flagsOf({ 1, 3, 5 });
        writePackageSettings(game.path(), QStringLiteral("Pkg"), kNoFolders, flags);

        QCOMPARE(readPackageSettings(game.path(), QStringLiteral("Pkg")).flags, flags);
        // Removing the six flag lines from both leaves the same lines in the same order.
        const auto withoutFlags = [](const QByteArray &bytes) {
            QStringList kept;
            for (const QString &line : LineFile::fromBytes(bytes).lines) {
                const QString key = line.section(u'=', 0, 0).trimmed();
                // section() returns the whole text when there is no "=", so without the first
                // check a description line reading just "Need" would be taken for a flag.
                if (!line.contains(u'=') || !packageFlagNames().contains(key, Qt::CaseInsensitive))
                    kept.append(line);
            }
            return kept;
        };
        const QByteArray written = TestSupport::readBytes(path);
        QCOMPARE(withoutFlags(written), withoutFlags(original));
        // ...and the flags are there once each.
        QCOMPARE(LineFile::fromBytes(written).lines.size(), withoutFlags(original).size() + kPackageFlagCount);
    }

    void write_refusesNamesOutsideTheGameFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../Evil";
        QTest::newRow("backslash parent") << "..\\Evil";
        QTest::newRow("subfolder") << "Sub/Pkg";
        QTest::newRow("drive") << "C:Evil";
    }
    void write_refusesNamesOutsideTheGameFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        makeFolders(root.path(), { "Game" });
        // Every asset folder is ticked, so one made before the name is checked would show up in
        // the listings below.
        QVERIFY_THROWS_EXCEPTION(
            FileError, writePackageSettings(root.path() + "/Game", name, { true, true, true }, flagsOf({ 0 })));
        QVERIFY_THROWS_EXCEPTION(FileError, createPackageClassesFolder(root.path() + "/Game", name));
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Game" });
        QVERIFY(QDir(root.path() + "/Game").isEmpty());
    }

    void write_refusedWriteThrowsUnableToWrite()
    {
        QTemporaryDir game;
        // A folder where the file should be: the replacement cannot happen, even as root.
        const QString path = game.path() + "/MyMod/Classes/MyMod.upkg";
        makeFolders(game.path(), { "MyMod/Classes/MyMod.upkg" });
        // Caught by hand because QVERIFY_THROWS_EXCEPTION checks only the type, and here the
        // message must also match the one built for this path.
        try {
            writePackageSettings(game.path(), QStringLiteral("MyMod"), kNoFolders, flagsOf({ 0 }));
            QFAIL("no error");
        } catch (const FileError &e) {
            QCOMPARE(e.message(), FileError::unableToWrite(path).message());
        }
        QVERIFY(QFileInfo(path).isDir());
    }

    // A plain file named Sounds blocks the folder of that name. The absent .upkg afterwards shows
    // that asset folders are created before the file is written, so a failure there leaves no new
    // settings file behind.
    void write_folderThatCannotBeMadeStopsBeforeTheUpkg()
    {
        QTemporaryDir game;
        makeFolders(game.path(), { "MyMod/Classes" });
        TestSupport::writeBytes(game.path() + "/MyMod/Sounds", "not a folder");
        QVERIFY_THROWS_EXCEPTION(
            FileError, writePackageSettings(game.path(), QStringLiteral("MyMod"), { false, true, false }, flagsOf({ 0 })));
        QVERIFY(!QFileInfo::exists(game.path() + "/MyMod/Classes/MyMod.upkg"));
    }

    // Not even Games exists at the start, so one call has to create all four levels below the
    // temporary folder.
    void createClassesFolder_withParents()
    {
        QTemporaryDir root;
        const QString game = root.path() + "/Games/UT2004";
        createPackageClassesFolder(game, QStringLiteral("MyMod"));
        QVERIFY(QFileInfo(game + "/MyMod/Classes").isDir());
    }
};

QTEST_GUILESS_MAIN(TestPackageSettings)
#include "tst_packagesettings.moc"
