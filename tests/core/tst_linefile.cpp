/*
 * Tests how LineFile detects an encoding, splits bytes into lines and joins them again, and what
 * its write leaves on disk when it fails. The decode rows pin down exact results, while the
 * round-trip rows compare output with input and are reused to hold LogText to the same line
 * splitting. The failure tests put an old file in place, make the write fail through permissions,
 * a missing folder or a file size limit, and then compare the old bytes. One further test applies
 * the round-trip rule to the files found below TestSupport::realWorldDir().
 */
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/LogText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>

using Encoding = LineFile::Encoding;
// Makes the enum usable as a test data column through addColumn and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(LineFile::Encoding)

namespace {

// Whether bytes end their lines in more than one way (CR LF, LF, CR).
bool mixedLineEnds(const QByteArray &bytes)
{
    // Each CR LF is also counted once as LF and once as CR, so it is subtracted from both. For
    // "a\nb\r\nc\rd" that leaves one of each kind, the sum is 3 and the result is true; a file
    // with one kind gives 1, and one without line ends gives 0.
    const qsizetype crLf = bytes.count("\r\n");
    const qsizetype lf = bytes.count('\n') - crLf, cr = bytes.count('\r') - crLf;
    return (crLf > 0) + (lf > 0) + (cr > 0) > 1;
}

// Runs under the size limit set in write_cutOff_keepsOldFile. Each line takes at least 23 bytes
// with its line end, so the 200000 lines come to over 4 million bytes, far beyond the 65536
// allowed there.
void writeBigFile(const QString &path)
{
    LineFile f;
    for (int i = 0; i < 200000; ++i)
        f.lines.append(QStringLiteral("EditPackages=Package%1").arg(i));
    try {
        f.write(path);
    } catch (const FileError &) {
        // _exit ends the process at once, without running atexit handlers or static destructors.
        // The code 3 tells a reported FileError apart from a normal end or a signal.
        _exit(3);
    }
}

} // namespace

class TestLineFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QStringList>("lines");
        // A final line end closes the last line and does not open another, so this gives two
        // lines, not three.
        QTest::newRow("ascii") << QByteArray("a\r\nb\r\n") << Encoding::Ansi << QStringList { "a", "b" };
        QTest::newRow("LF, CR and CR LF each end a line")
            << QByteArray("a\nb\rc\r\nd") << Encoding::Ansi << QStringList { "a", "b", "c", "d" };
        // The last LF ends an empty line of its own, which is why one empty string follows "x".
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx\n\n") << Encoding::Ansi << QStringList { "", "", "x", "" };
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBFK\xC3\xA4se\r\n") << Encoding::Utf8Bom
                                    << QStringList { QStringLiteral("Käse") };
        QTest::newRow("utf-8 without mark") << QByteArray("K\xC3\xA4se\n") << Encoding::Utf8
                                            << QStringList { QStringLiteral("Käse") };
        // 0xE4 followed by "s" is not valid UTF-8, so the bytes are read as the code page, where
        // 0xE4 is ä and 0x80 is the euro sign.
        QTest::newRow("latin bytes are the code page")
            << QByteArray("K\xE4se\x80\n") << Encoding::Ansi << QStringList { QStringLiteral("Käse€") };
        // The explicit length is needed because the data contains NUL bytes, at which the plain
        // constructor would stop. The literal is split after the mark because "a" is a hex digit
        // and would be taken into the \xFE escape.
        QTest::newRow("utf-16le") << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0\xE4\0",
            10) << Encoding::Utf16LE
                                  << QStringList { "a", QStringLiteral("ä") };
        QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\0a\0\n\0b", 8) << Encoding::Utf16BE << QStringList { "a", "b" };
        // Five bytes are the mark, one whole character and half of another; the half becomes
        // U+FFFD instead of being dropped.
        QTest::newRow("utf-16 with a broken last character") << QByteArray("\xFF\xFE"
                                                                           "a\0b",
            5) << Encoding::Utf16LE << QStringList { QStringLiteral("a\uFFFD") };
        // Only the first two bytes are taken as the mark. The same pair right after it stays in
        // the text as U+FEFF.
        QTest::newRow("utf-16be, a second mark is text")
            << QByteArray("\xFE\xFF\xFE\xFF\0a", 6) << Encoding::Utf16BE << QStringList { QStringLiteral("\uFEFFa") };
        // No bytes mean no lines at all, not one empty line.
        QTest::newRow("empty file") << QByteArray() << Encoding::Ansi << QStringList {};
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(QStringList, lines);
        const LineFile f = LineFile::fromBytes(bytes);
        QCOMPARE(f.encoding, encoding);
        QCOMPARE(f.lines, lines);
    }

    // Control bytes, undefined code points, NUL and every other byte survive a read
    // and a write, and so do line ends when they are all alike; mixed ones become CR LF.
    void roundTrip_keepsEveryByteButMixedLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray all;
        // CR and LF are left out because they would make the line ends mixed, and the output would
        // then rightly differ from the input. The LF added below is the only line end.
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                all += char(b);
        }
        QTest::newRow("every byte value") << (all + "\nend");
        // This row has one CR LF and one LF, so it counts as mixed: the control bytes must
        // survive, but the last line end is expected back as CR LF.
        QTest::newRow("ESC in a section name, 0x81") << QByteArray("[\x1b"
                                                                   "Engine]\r\nA=\x81\x8D\x8F\x90\x9D\x01\n");
        QTest::newRow("NUL bytes") << QByteArray("a\0b\r\nc\0", 7);
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBFK\xC3\xA4se\r\nx");
        QTest::newRow("utf-8 no mark") << QByteArray("\xE2\x82\xAC\n\xF0\x9F\x98\x80");
        QTest::newRow("utf-8, a mark starting a later line") << QByteArray("a\r\xEF\xBB\xBFnb\r\n");
        // The last four bytes are a surrogate pair, one character stored in two UTF-16 units,
        // which must not be torn apart.
        QTest::newRow("utf-16le") << QByteArray("\xFF\xFE"
                                                "a\0\r\0\n\0\x3D\xD8\x00\xDE",
            12);
        QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10);
        QTest::newRow("no final line end") << QByteArray("[Core]\r\nEditPackages=Core");
        QTest::newRow("LF") << QByteArray("[Core]\nEditPackages=Core\n\n");
        QTest::newRow("CR") << QByteArray("[Core]\rEditPackages=Core\r");
        QTest::newRow("mixed") << QByteArray("a\nb\r\nc\rd");
    }
    void roundTrip_keepsEveryByteButMixedLineEnds()
    {
        QFETCH(QByteArray, bytes);
        const LineFile f = LineFile::fromBytes(bytes);
        const QByteArray out = f.toBytes();
        if (f.encoding == Encoding::Utf16LE || f.encoding == Encoding::Utf16BE) {
            // Compare as text: line ends are two bytes wide there.
            QCOMPARE(LineFile::fromBytes(out).lines, f.lines);
            // The first two bytes are the mark, so equal ones mean that the byte order was kept.
            QCOMPARE(out.left(2), bytes.left(2));
            QVERIFY(out.size() >= bytes.size());
        } else {
            // For the row "mixed", "a\nb\r\nc\rd" has to come out as "a\r\nb\r\nc\r\nd"; input
            // with a single kind of line end has to come back byte for byte.
            QCOMPARE(out, mixedLineEnds(bytes) ? TestSupport::withCrLf(bytes) : bytes);
        }
    }

    // A log held as its bytes and line starts gives the lines LineFile reads, each no
    // longer than its stored length (which sizes the log view's rows).
    void logText_sameLines_data()
    {
        // Adds the column "bytes" as well as the rows, so the rows below must fit that one column.
        roundTrip_keepsEveryByteButMixedLineEnds_data();
        // The first CR ends "abc" and the CR LF after it ends an empty line, giving "abc", "" and
        // "def".
        QTest::newRow("CR, CR LF") << QByteArray("abc\r\r\ndef\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("only line ends") << QByteArray("\n\r\n\r");
    }
    void logText_sameLines()
    {
        QFETCH(QByteArray, bytes);
        const LogText log = LogText::fromBytes(bytes);
        const QStringList lines = LineFile::fromBytes(bytes).lines;
        // Equal lists also mean equal line counts, so the index in the loop below is valid for the
        // log too.
        QCOMPARE(log.toStringList(), lines);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY(log.storedLength(i) >= lines.at(i).size());
        // Unlike LineFile::toBytes, the log has to return its input unchanged even when the line
        // ends are mixed.
        QCOMPARE(log.bytes(), bytes);
    }

    // A LineFile built in memory starts with the code page and CR LF. ä is written as the single
    // byte 0xE4, and the empty last string adds a line end of its own.
    void newFile_isCodePageWithoutMark()
    {
        LineFile f;
        f.lines = { QStringLiteral("class Käse extends Actor;"), QString() };
        QCOMPARE(f.toBytes(), QByteArray("class K\xE4se extends Actor;\r\n\r\n"));
    }

    void realGameInis_roundTrip()
    {
        KELVO_REQUIRE_REALWORLD(QString());
        const QString dir = TestSupport::realWorldDir();
        int files = 0;
        for (const QString &folder : { QStringLiteral("ini"), QStringLiteral("upkg"), QStringLiteral("logs") }) {
            const QDir d(dir + u'/' + folder);
            for (const QString &name : d.entryList(QDir::Files)) {
                const QByteArray bytes = TestSupport::readBytes(d.filePath(name));
                const LineFile f = LineFile::fromBytes(bytes);
                if (f.encoding == Encoding::Utf16LE || f.encoding == Encoding::Utf16BE)
                    QCOMPARE(LineFile::fromBytes(f.toBytes()).lines, f.lines);
                else
                    QVERIFY2(f.toBytes() == (mixedLineEnds(bytes) ? TestSupport::withCrLf(bytes) : bytes), qPrintable(name));
                ++files;
            }
        }
        // A missing or empty folder simply lists no files, so without this check the test could
        // pass having compared nothing.
        QVERIFY(files > 0);
    }

    void read_missingFile_throwsNamingIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.ini"));
        try {
            LineFile::read(path);
            QFAIL("no error");
        } catch (const FileError &e) {
            QVERIFY(e.message().contains(QStringLiteral("missing.ini")));
        }
    }

    void write_refused_keepsOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only file") << QStringLiteral("file");
        QTest::newRow("read-only folder") << QStringLiteral("folder");
        QTest::newRow("missing folder") << QStringLiteral("missing");
    }
    void write_refused_keepsOldFile()
    {
        QFETCH(QString, how);
        // Root may write despite the permission bits, so for root only the missing folder can make
        // the write fail.
        if (geteuid() == 0 && how != QLatin1String("missing"))
            QSKIP("permissions do not bind root");
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Game.ini"));
        const QByteArray old("[Engine]\r\nEditPackages=Core\r\n");
        TestSupport::writeBytes(path, old);
        // The read-only file lies in a writable folder, where replacing it by a rename would be
        // possible; the write has to be refused all the same. The read-only folder keeps its
        // execute bit so that the file in it can still be reached.
        if (how == QLatin1String("file"))
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        else if (how == QLatin1String("folder"))
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else
            path = dir.filePath(QStringLiteral("gone/Game.ini"));
        LineFile f;
        f.lines = { QStringLiteral("new") };
        bool thrown = false;
        try {
            f.write(path);
        } catch (const FileError &e) {
            thrown = true;
            QVERIFY(e.message().startsWith(QStringLiteral("Unable to write to ")));
            QVERIFY(e.message().contains(QStringLiteral("Game.ini")));
        }
        // Done before the checks below, which leave the function when they fail. A folder without
        // write permission could not be emptied by QTemporaryDir.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(thrown);
        // Builds the name again, because path points into the missing folder in the third case
        // while the old file is still here.
        QCOMPARE(TestSupport::readBytes(dir.filePath(QStringLiteral("Game.ini"))), old);
    }

    // A write cut off by the file size limit, whether the process is killed or sees
    // the error, leaves the old file byte for byte.
    void write_cutOff_keepsOldFile_data()
    {
        QTest::addColumn<bool>("ignoreSignal");
        QTest::newRow("killed by SIGXFSZ") << false;
        QTest::newRow("write fails") << true;
    }
    void write_cutOff_keepsOldFile()
    {
        QFETCH(bool, ignoreSignal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("UT2004.ini"));
        const QByteArray old("[Editor.EditorEngine]\r\nEditPackages=Core\r\n");
        TestSupport::writeBytes(path, old);
        // Going past the limit raises SIGXFSZ, which kills the process by default. With the signal
        // ignored, the system call fails instead, write throws FileError and writeBigFile exits
        // with 3. The status checks below tell the two apart.
        const int status = TestSupport::runWithFileSizeLimit(64 * 1024, ignoreSignal, writeBigFile, path);
        if (ignoreSignal)
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        else
            QVERIFY(WIFSIGNALED(status));
        QCOMPARE(TestSupport::readBytes(path), old);
    }
};

QTEST_GUILESS_MAIN(TestLineFile)
#include "tst_linefile.moc"
