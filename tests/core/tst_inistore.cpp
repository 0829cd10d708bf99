/*
 * Checks how INI files are read and changed through IniStore, mostly by comparing the exact bytes
 * on disk before and after. A test writes a file or starts without one, calls the Read and Write
 * methods, and looks at the returned value or at the file. There is no separate save step: a write
 * has reached the disk when the call returns. The tests share one temporary folder, which init()
 * empties before each of them, so they can reuse the same file name.
 */
#include "core/FileError.h"
#include "core/IniStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestIniStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Only names the file and does not create it, so a test that writes nothing starts with no INI
    // file at all.
    QString path(const char *name = "kelvo.ini") const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. The folder itself is removed along
    // with its contents, so it has to be made again before a file can be written.
    void init() { QDir(m_dir.path()).removeRecursively(), QDir().mkpath(m_dir.path()); }

    // Reading from a file that does not exist is no error: the caller's default comes back, and
    // the last check makes sure that reading did not create the file.
    void read_missingFile_givesDefault()
    {
        IniStore ini(path());
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language"), QString()), QString());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("X"), 7), 7);
        QVERIFY(!ini.SectionExists(QStringLiteral("Main")));
        QVERIFY(!QFileInfo::exists(path()));
    }

    // Blanks are dropped inside the section brackets and around both key and value, so "[ Main ]"
    // answers to "MAIN" and "  det  " reads as "det". The same key in [Other] shows that the
    // search stays within its section.
    void read_namesIgnoreCase_valuesTrimmed()
    {
        TestSupport::writeBytes(path(), "; comment\r\n[ Main ]\r\n  Language =  det  \r\n[Other]\r\nLanguage=x\r\n");
        IniStore ini(path());
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("language")), QStringLiteral("det"));
        QCOMPARE(ini.ReadString(QStringLiteral("other"), QStringLiteral("LANGUAGE")), QStringLiteral("x"));
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    }

    void read_firstOfDuplicateKeys()
    {
        TestSupport::writeBytes(path(), "[A]\nk=1\nk=2\n");
        QCOMPARE(IniStore(path()).ReadString(QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("1"));
    }

    // The limit counts the characters of the value without its key: of 5000 only the first 2047
    // come back.
    void read_valueIsCutAt2047()
    {
        TestSupport::writeBytes(path(), "[A]\nk=" + QByteArray(5000, 'x') + "\n");
        QCOMPARE(IniStore(path()).ReadString(QStringLiteral("A"), QStringLiteral("k")).size(), 2047);
    }

    // 99 is the default handed to ReadInteger, so a row expecting it stands for text that is not
    // accepted as a number. 99999999999 is beyond the int maximum of 2147483647 and gives the
    // default instead of being clamped or wrapped. A key with an empty value gives the default as
    // well.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QStringLiteral("42") << 42;
        QTest::newRow("negative") << QStringLiteral("-1") << -1;
        QTest::newRow("hex") << QStringLiteral("0x10") << 16;
        QTest::newRow("not a number") << QStringLiteral("abc") << 99;
        QTest::newRow("too large") << QStringLiteral("99999999999") << 99;
        QTest::newRow("empty") << QString() << 99;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        IniStore ini(path());
        ini.WriteString(QStringLiteral("A"), QStringLiteral("n"), text);
        QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("n"), 99), expected);
    }

    // A value reads back exactly as it was written, including the ones reading would
    // otherwise change: quotes at both ends (Params="-silent" "-log=b.log") and blanks.
    void writtenValue_readsBackAsWritten_data()
    {
        // Reading takes off one pair of quotes around a value, and also blanks at its ends.
        // Writing therefore adds an outer pair of double quotes where one of these would be lost,
        // and the line column shows the stored form.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QStringLiteral("-silent") << QByteArray("v=-silent");
        // The value begins and ends with a quote that belongs to it. The added pair is the one
        // taken off again, which leaves "-silent" "-log=b.log" whole.
        QTest::newRow("quoted arguments") << QStringLiteral("\"-silent\" \"-log=b.log\"")
                                          << QByteArray("v=\"\"-silent\" \"-log=b.log\"\"");
        // Single quotes at both ends need the protection too, which is given with double quotes.
        QTest::newRow("single quotes") << QStringLiteral("'a b'") << QByteArray("v=\"'a b'\"");
        // A quote at one end only makes no pair, so nothing is added.
        QTest::newRow("one quote at the start") << QStringLiteral("\"-log=b.log") << QByteArray("v=\"-log=b.log");
        QTest::newRow("blank ends") << QStringLiteral(" -auto ") << QByteArray("v=\" -auto \"");
        // The first and the last character are the same one here, and it must not be taken for a
        // pair.
        QTest::newRow("a lone quote") << QStringLiteral("\"") << QByteArray("v=\"");
        QTest::newRow("empty") << QString() << QByteArray("v=");
    }
    void writtenValue_readsBackAsWritten()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        // Writing and reading use separate stores, so the value has to come through the file and
        // not from memory.
        IniStore(path()).WriteString(QStringLiteral("A"), QStringLiteral("v"), value);
        // The default "missing" tells a stored empty value from a key that was not found, which
        // matters for the "empty" row.
        QCOMPARE(IniStore(path()).ReadString(QStringLiteral("A"), QStringLiteral("v"), QStringLiteral("missing")), value);
        QVERIFY2(TestSupport::readBytes(path()).contains(line + "\r\n"), TestSupport::readBytes(path()).constData());
    }

    // Only the word "true", in any letter case, counts as true. Other text such as "yes" is false,
    // and so is a missing key when no default is given.
    void readBool_anyCase()
    {
        TestSupport::writeBytes(path(), "[A]\na=TRUE\nb=false\nc=yes\n");
        IniStore ini(path());
        QVERIFY(ini.ReadBool(QStringLiteral("A"), QStringLiteral("a")));
        QVERIFY(!ini.ReadBool(QStringLiteral("A"), QStringLiteral("b")));
        QVERIFY(!ini.ReadBool(QStringLiteral("A"), QStringLiteral("c")));
        QVERIFY(!ini.ReadBool(QStringLiteral("A"), QStringLiteral("missing")));
    }

    void write_placesKeysAndSections()
    {
        TestSupport::writeBytes(path(), "[Main]\r\nA=1\r\nB=2\r\n\r\n[Compiler]\r\nParams=-silent\r\n");
        IniStore ini(path());
        // The section line stays "[Main]", but the key takes the caller's spelling: "A=1" becomes
        // "a=changed".
        ini.WriteString(QStringLiteral("main"), QStringLiteral("a"), QStringLiteral("changed")); // keeps its place
        // The new key goes above the blank line that parts the sections, directly after "B=2".
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("C"), QStringLiteral("3")); // end of its section
        ini.WriteInteger(QStringLiteral("New"), QStringLiteral("N"), 5); // new section at the end
        QCOMPARE(TestSupport::readBytes(path()),
            QByteArray("[Main]\r\na=changed\r\nB=2\r\nC=3\r\n\r\n[Compiler]\r\nParams=-silent\r\n[New]\r\nN=5\r\n"));
    }

    // The file does not exist yet, so this fixes the format of a new one: no byte-order mark, CR
    // LF line ends, and "ä" as the single byte E4.
    void write_createsEightBitFile()
    {
        IniStore ini(path());
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("Käse"));
        QCOMPARE(TestSupport::readBytes(path()), QByteArray("[Main]\r\nName=K\xE4se\r\n"));
    }

    // A file that is UTF-16 with a mark must stay so after a change; rewritten in 8 bits it could
    // lose characters.
    void write_keepsUtf16()
    {
        LineFile f;
        f.encoding = LineFile::Encoding::Utf16LE;
        f.lines = { QStringLiteral("[Flags]"), QStringLiteral("Need=False") };
        TestSupport::writeBytes(path(), f.toBytes());
        IniStore ini(path());
        ini.WriteString(QStringLiteral("Flags"), QStringLiteral("Need"), QStringLiteral("True"));
        const QByteArray bytes = TestSupport::readBytes(path());
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QCOMPARE(ini.ReadString(QStringLiteral("Flags"), QStringLiteral("Need")), QStringLiteral("True"));
    }

    // Erasing removes the header together with its keys. The next write therefore finds no section
    // and starts a new one at the end of the file, not at the old place.
    void eraseSection_thenWriteAppendsAtEnd()
    {
        TestSupport::writeBytes(path(), "[Packages]\r\nNumPkg=1\r\nPackage0=A,True\r\n[InstalledGames]\r\nNumGames=0\r\n");
        IniStore ini(path());
        QVERIFY(ini.SectionExists(QStringLiteral("Packages")));
        ini.EraseSection(QStringLiteral("Packages"));
        QVERIFY(!ini.SectionExists(QStringLiteral("Packages")));
        ini.WriteInteger(QStringLiteral("Packages"), QStringLiteral("NumPkg"), 2);
        QCOMPARE(TestSupport::readBytes(path()), QByteArray("[InstalledGames]\r\nNumGames=0\r\n[Packages]\r\nNumPkg=2\r\n"));
    }

    // A header alone does not count, nor do comments or lines without "=" below it: at least one
    // key is needed.
    void sectionExists_needsAKey()
    {
        TestSupport::writeBytes(path(), "[Empty]\r\n; only a comment\r\nfree text\r\n[Full]\r\nk=v\r\n");
        IniStore ini(path());
        QVERIFY(!ini.SectionExists(QStringLiteral("Empty")));
        QVERIFY(ini.SectionExists(QStringLiteral("full")));
    }

    // Lines without "=" are neither dropped nor changed when a key in another section is written.
    void write_keepsFreeTextLines()
    {
        const QByteArray before("[Package_Description]\r\nA package of mine\r\nwith two lines\r\n[Flags]\r\nOfficial=False\r\n");
        TestSupport::writeBytes(path(), before);
        IniStore(path()).WriteString(QStringLiteral("Flags"), QStringLiteral("Need"), QStringLiteral("True"));
        QCOMPARE(TestSupport::readBytes(path()), before + "Need=True\r\n");
    }

    void write_refused_throwsUnableToWrite()
    {
        // The folders do not exist and are not created. Constructing the store does not fail; the
        // error comes with the first write.
        IniStore ini(m_dir.filePath(QStringLiteral("no/such/folder/kelvo.ini")));
        try {
            ini.WriteString(QStringLiteral("Main"), QStringLiteral("a"), QStringLiteral("b"));
            QFAIL("no error");
        } catch (const FileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(ini.path())));
        }
        // Erasing changes the file as well, so it reports the same type of error.
        QVERIFY_THROWS_EXCEPTION(FileError, ini.EraseSection(QStringLiteral("Main")));
    }

    void realUtf16LanguageFiles_read()
    {
        KELVO_REQUIRE_REALWORLD(QStringLiteral("int/ut2004_CTF-January_utf16le.int"));
        const QString dir = TestSupport::realWorldDir();
        IniStore ini(dir + QStringLiteral("/int/ut2004_CTF-January_utf16le.int"));
        QVERIFY(!ini.snapshot().file().lines.isEmpty());
        QCOMPARE(ini.snapshot().file().encoding, LineFile::Encoding::Utf16LE);
        QCOMPARE(ini.ReadString(QStringLiteral("levelinfo0"), QStringLiteral("Title")), QStringLiteral("January"));
        // Only the beginning of the long description is compared.
        QVERIFY(ini.ReadString(QStringLiteral("LevelSummary"), QStringLiteral("Description"))
                    .startsWith(QStringLiteral("After a somewhat failed")));
        QCOMPARE(ini.ReadString(QStringLiteral("ZoneInfo10"), QStringLiteral("LocationName")), QStringLiteral("Blue Pipe Exit"));
    }
};

QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
