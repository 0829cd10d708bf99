// The byte-level parse must give exactly what parsing the lines LineFile reads gives,
// and for a few real logs the rows written out by hand: the two parsers share their
// line scanner, so agreeing with each other alone would not show either is right.
#include "compiler/LogParser.h"
#include "core/CodePage.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

#include <algorithm>

namespace {

// Both captions go into the parsers and come back at the head of the summary row, so expected rows
// build their text from these same constants.
const QString Failed = QStringLiteral("Compile failed");
const QString Succeeded = QStringLiteral("Compile succeeded");

// Writes the byte order mark and then each QChar as two bytes, since a QChar is one UTF-16 code
// unit. 'L' is U+004C, so it becomes 4C 00 in little endian and 00 4C in big endian.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

// The text stays plain ASCII so that fromLatin1 can widen it for the UTF-16 rows, and its CR LF
// ends are there to be replaced for the LF and CR rows. "Log: Error: none" puts a mark in mid
// line.
const char *const SampleLog = "Log: Log file open, 12/18/24 17:06:16\r\n"
                              "Log: Compiling MyActor\r\n"
                              "Error: C:\\Games\\MyMod\\Classes\\MyActor.uc(12) : Error, Unexpected end of file\r\n"
                              "Warning: C:\\Games\\MyMod\\Classes\\MyActor.uc(40) : Warning, Bad token\r\n"
                              "Log: Error: none\r\n"
                              "Warning: Failed to load MyMod\r\n";

// The result flag is dropped, yet a wrong one would still show: the summary, last in the list,
// begins with either Failed or Succeeded.
QList<ErrorRow> fromRealLog(const QString &relative)
{
    QList<ErrorRow> rows;
    parseCompilerLogBytes(TestSupport::readBytes(TestSupport::realWorldDir() + u'/' + relative), Failed, Succeeded, rows);
    return rows;
}

// The braces fill ErrorRow in the order line, type, message, file. A summary has a message and
// nothing else, which is what tells it from a diagnostic.
ErrorRow summary(const QString &text)
{
    return { QString(), QString(), text, QString() };
}

ErrorRow shortRow(const char *type, const char *message)
{
    return { QString(), QString::fromLatin1(type), QString::fromLatin1(message), QString() };
}

// The line number is passed as text because ErrorRow holds strings. The arguments are read as
// Latin-1, so a name outside that set has to be built in another way.
ErrorRow longRow(const char *line, const char *type, const char *message, const char *file)
{
    return { QString::fromLatin1(line), QString::fromLatin1(type), QString::fromLatin1(message), QString::fromLatin1(file) };
}

// The rows and result of reading bytes a block of blockSize at a time, the summary
// last; wholeReads counts the times the whole log was asked for.
QList<ErrorRow> streamed(const QByteArray &bytes, qsizetype blockSize, bool *success, int *wholeReads = nullptr)
{
    // Counted in a local so that the callback works even when the caller passes no wholeReads
    // pointer.
    int whole = 0;
    QList<ErrorRow> rows;
    // Filled by the scan and needed for the summary text, so the summary can be built only after
    // the scan has returned.
    QString firstLine;
    *success = scanCompilerLogStream(
        logReaderOf(bytes),
        [&] {
            ++whole;
            return bytes;
        },
        [&rows](const ErrorRowView &row) { rows.append(row.toRow()); }, &firstLine, blockSize);
    // The stream scan hands over diagnostics through its callback and leaves the summary to the
    // caller. Appending it last gives the same layout as the other two parsers, so whole lists can
    // be compared.
    rows.append(summary(logSummaryText(firstLine, *success, Failed, Succeeded)));
    if (wholeReads)
        *wholeReads = whole;
    return rows;
}

} // namespace

// Lets QVariant carry an ErrorRow, and with it a QList of them, which addColumn and QFETCH need.
// It specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ErrorRow)

class TestLogBytes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows hold input alone, because the expected result is worked out in sameAsLines from the
    // line parser. A new case needs nothing but its bytes.
    void sameAsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only a line end") << QByteArray("\r\n");
        QTest::newRow("CR LF") << QByteArray(SampleLog);
        QTest::newRow("LF") << QByteArray(SampleLog).replace("\r\n", "\n");
        QTest::newRow("CR") << QByteArray(SampleLog).replace("\r\n", "\r");
        // A lone CR is followed by an empty line between two LFs, then by a CR LF with another CR
        // right behind it. The log stops directly after a mark, with neither a message nor a line
        // end.
        QTest::newRow("mixed line ends, no final one")
            << QByteArray("Log: open, 01/02/25\rError: a.uc(1) : Error, x\n\nWarning: b\r\n\rError:");
        QTest::newRow("mark at the very start") << QByteArray("Error: C:\\A\\Classes\\B.uc(5) : Error, Missing ;");
        // Near misses: "Error" has no colon, "rror:" lacks its first letter and "Warning :" has a
        // blank before the colon.
        QTest::newRow("colons without marks") << QByteArray("a:b:c\r\n:::\r\nError\r\nrror:\r\nWarning :x\r\n");
        QTest::newRow("critical with reason")
            << QByteArray("Log: open, 07/06/14 17:08:15\nCritical: appError called:\nCritical: Failed to find package\n"
                          "Critical: Windows GetLastError: x\nError: later one\n");
        QTest::newRow("critical after timestamp")
            << QByteArray("Log: open, x\n[0012.34] Critical: Out of memory\n[0012.35] Error: ignored? no\n");
        QTest::newRow("critical without reason") << QByteArray("Log: open, x\nCritical: appError called:\n");
        QTest::newRow("critical in mid line") << QByteArray("Log: open, x\nLog: Critical: not a crash\n");
        // A hex escape takes in every hex digit that follows, so each escaped byte stands before a
        // character that is none: without the blank, "\x85 bad" would swallow the word. Bytes 0x80
        // and 0x93 cannot begin a UTF-8 character, so this text is not valid UTF-8.
        QTest::newRow("cp1252 bytes") << QByteArray(
            "Log: open, \x80uro\r\nError: C:\\Spiele\\M\xfc\\Classes\\\x93Q\x94.uc(3) : Error, \x85 bad\r\n");
        // Valid UTF-8 with nothing to announce it: C3 A9 is one letter here, but would be two
        // characters if read as cp1252.
        QTest::newRow("UTF-8 without mark") << QByteArray(
            "Log: open, caf\xc3\xa9\r\nWarning: C:\\Jeux\\\xc3\xa9t\xc3\xa9\\Classes\\A.uc(7) : Warning, "
            "\xe2\x80\x9cx\xe2\x80\x9d\r\n");
        // The mark promises UTF-8 but two bytes break it: FF occurs nowhere in UTF-8, and E9 would
        // need two continuation bytes where a plain 't' follows.
        QTest::newRow("UTF-8 with mark and a stray byte")
            << QByteArray("\xEF\xBB\xBFLog: open, \xc3\xa9\r\nError: C:\\A\xff\\Classes\\B.uc(2) : Error, \xe9t\xc3\xa9\r\n");
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF");
        // The byte order marks and zero bytes make this a hard case for small blocks: a block of
        // one byte cuts each code unit in half.
        QTest::newRow("UTF-16 LE") << utf16(QString::fromLatin1(SampleLog), true);
        QTest::newRow("UTF-16 BE") << utf16(QString::fromLatin1(SampleLog), false);

        // Marks are looked for many bytes at a time: each must be found wherever it falls
        // in such a block, words that only end like one ("Mirror:", "Heading:") must not
        // count, and a mark in the last bytes must not be missed.
        QByteArray shifted("Log: open, x\n");
        for (int shift = 0; shift < 40; ++shift) {
            // With no pad a mark begins its line. With one, it follows a letter directly, as in
            // "aError:", apart from "Warning:", which keeps a blank before it.
            const QByteArray pad(shift, 'a');
            // A round adds 72 + 5 * shift bytes, so the marks drift against any fixed block size.
            // The first line is 13 bytes long, so the rounds start at 13, 85 and 162, which is 13,
            // 5 and 2 within a block of 16.
            shifted += pad + "Error: e\n" + pad + " Warning: w\n" + pad + "Mirror: m\nHeading: h\n" + pad + "Log: Error: inner\n"
                + pad + "Critical: c\n";
        }
        QTest::newRow("marks at every offset") << shifted;
        // The line end and "Error:" make up 7 bytes, hence length + 7 in the name; the logs run
        // from 7 to 42 bytes, with the mark as their last 6.
        for (int length = 0; length < 36; ++length)
            QTest::newRow(qPrintable(QStringLiteral("mark ending a log of %1 bytes").arg(length + 7)))
                << QByteArray(length, 'x') + "\nError:";
    }

    void sameAsLines()
    {
        QFETCH(QByteArray, bytes);
        QList<ErrorRow> expected, actual;
        // The line parser's output is the reference for both the byte parser and the streamed
        // reads further down.
        const bool expectedSuccess = parseCompilerLog(LineFile::fromBytes(bytes).lines, Failed, Succeeded, expected);
        const bool success = parseCompilerLogBytes(bytes, Failed, Succeeded, actual);
        QCOMPARE(success, expectedSuccess);
        // A failed QCOMPARE returns from the test, so the loop below can index both lists without
        // running past the shorter one.
        QCOMPARE(actual.size(), expected.size());
        // Going field by field makes a failure show the two differing texts, where comparing whole
        // lists would say only that they differ.
        for (qsizetype i = 0; i < actual.size(); ++i) {
            QCOMPARE(actual[i].line, expected[i].line);
            QCOMPARE(actual[i].type, expected[i].type);
            QCOMPARE(actual[i].message, expected[i].message);
            QCOMPARE(actual[i].file, expected[i].file);
        }
        // Read a block at a time, a line, a mark or a CR LF may be cut anywhere; the
        // whole log is only asked for when a line outside ASCII has to be decoded.
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        // A block of one byte puts a cut at each position, and the odd sizes shift the cuts along
        // the lines. Even 4096 is cut once by "marks at every offset", which is 6793 bytes long.
        for (qsizetype blockSize : { 1, 2, 3, 5, 16, 33, 4096 }) {
            bool streamSuccess = false;
            int wholeReads = 0;
            // The block size goes into the message because Qt Test names just the data row, and
            // one row runs through seven sizes.
            QVERIFY2(streamed(bytes, blockSize, &streamSuccess, &wholeReads) == expected,
                qPrintable(QStringLiteral("blocks of %1").arg(blockSize)));
            QCOMPARE(streamSuccess, expectedSuccess);
            // Left unchecked for other logs, since there the count depends on which lines had to
            // be decoded.
            if (ascii)
                QCOMPARE(wholeReads, 0);
        }
    }

    void realLogs_rowsWrittenByHand_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QList<ErrorRow>>("rows");
        const char *lumpys = "G:\\LumpysInvasionServer\\UT2004\\LumpysInvasionServer-1.0\\LumpysInvasion\\Classes\\";
        const auto lumpysFile = [lumpys](const char *name) { return (QByteArray(lumpys) + name).toStdString(); };
        // These strings must have names: longRow takes a bare char pointer, and c_str() is valid
        // only while its string lives. longRow copies the text into a QString, so nothing points
        // here afterwards.
        const std::string invasion = lumpysFile("LumpysInvasion.uc"), monsterConfig = lumpysFile("IPMonsterConfig.uc");
        // The two blanks in the summary are right: one belongs to the ", " after the caption, the
        // other is the blank that follows the comma in the log's own first line.
        QTest::newRow("UT2004, one error")
            << QStringLiteral("logs/ut2004_v3369_lumpys_fail_1error_5b31cc3.log")
            << QList<ErrorRow> { shortRow("Warning", "Failed to load 'LumpysInvasion.u': Can't find file 'LumpysInvasion.u'"),
                   shortRow("Warning", "Failed loading package: Can't find file 'LumpysInvasion.u'"),
                   longRow("61", "Error", "'WaveNames': Bad command or expression", invasion.c_str()),
                   summary(Failed + QStringLiteral(",  12/18/24 17:06:16")) };
        QTest::newRow("UT2004, three warnings")
            << QStringLiteral("logs/ut2004_v3369_lumpys_success_3warnings_484e35a.log")
            << QList<ErrorRow> { shortRow("Warning", "Failed to load 'LumpysInvasion.u': Can't find file 'LumpysInvasion.u'"),
                   shortRow("Warning", "Failed loading package: Can't find file 'LumpysInvasion.u'"),
                   longRow("21", "Warning", "'WaveMonsterClass' obscures 'WaveMonsterClass' defined in base class 'Invasion'.",
                       invasion.c_str()),
                   longRow("454", "Warning", "'M' : unreferenced local variable", invasion.c_str()),
                   longRow("107", "Warning", "'X' : unreferenced local variable", monsterConfig.c_str()),
                   summary(Succeeded + QStringLiteral(",  12/31/24 23:14:06")) };
        // "Warning," stays in the message. It is cut off as a severity only after a file location,
        // and this line has none.
        QTest::newRow("UDK, time-stamped warning")
            << QStringLiteral("logs/udk_2014-02_launch_editor_warning_prefix.log")
            << QList<ErrorRow> { shortRow("Warning", "Warning, Unknown language extension DEU. Defaulting to INT"),
                   summary(Succeeded + QStringLiteral(",  06/17/14 19:21:53")) };
        QTest::newRow("UT99 436 Linux, appError") << QStringLiteral("logs/ut99_v436_linux_loki_ucc_appError_MisingIni_home.log")
                                                  << QList<ErrorRow> { shortRow("Critical", "MisingIni"),
                                                         summary(Failed + QStringLiteral(",  Thu Nov 24 22:47:39 2005")) };
        QTest::newRow("UT99 469c server, UTF-8 mark, nothing to list")
            << QStringLiteral("logs/ut99_v469c_server_log_utf8bom.log")
            << QList<ErrorRow> { summary(Succeeded + QStringLiteral(",  08/31/23 18:26:39")) };
    }
    void realLogs_rowsWrittenByHand()
    {
        QFETCH(QString, log);
        QFETCH(QList<ErrorRow>, rows);
        KELVO_REQUIRE_REALWORLD(log);
        const QList<ErrorRow> actual = fromRealLog(log);
        // The summary counts as a row here, so a diagnostic too many or too few stops the test
        // before the loop.
        QCOMPARE(actual.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(actual[i].line, rows[i].line);
            QCOMPARE(actual[i].type, rows[i].type);
            QCOMPARE(actual[i].message, rows[i].message);
            QCOMPARE(actual[i].file, rows[i].file);
        }
    }

    // Console captures (what ucc prints, and UT2004's StdOut.log) tag no line with
    // "Error:", "Warning:" or "Critical:": read as a log they list nothing and report no
    // failure, even when the run failed. A run is judged by its log file and exit code.
    void realConsoleCaptures_giveOnlyTheSummary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("summaryTail");
        QTest::addColumn<bool>("known");
        // tail is what the summary holds after the caption and ", ". It starts with a blank where
        // the capture's first line has a date after a comma, and is empty where there is nothing
        // to quote.
        const struct {
            const char *name;
            const char *tail;
        } captures[] = {
            { "ue2_l2based_deadz_stdout_fail.log", " 10/05/23 22:17:59" },
            { "ut2004_v3369_lumpys_stdout_11warnings_2c51b15.log", " 12/23/24 00:01:10" },
            { "ut2004_v3369_lumpys_stdout_fail_5b31cc3.log", " 12/18/24 17:06:16" },
            { "ut99_ucc_make_missing_classes_dir_stdout.txt", "" },
            { "ut99_v436_linux_ucc_stdout_MisingIni.txt", "" },
            { "ut99_v469a_powershell_ucc_failed_loading_package_stdout.txt", "" },
            { "ut99_v469a_windows_ucc_batchexport_assertion_stdout.txt", "" },
            { "ut99_v469b_ucc_exportpackage_GPF_stdout_PARTIAL.txt", "" },
            { "ut99_v469d_linux_System64_ucc-bin_make_stdout_PARTIAL.txt", "" },
            { "ut99_v469e_linux_amd64_ut-bin_cpp_exception_PARTIAL.txt", "" },
            { "ut99_v469e_linux_x86_ucc-bin-x86_compress_SIGSEGV_stdout_PARTIAL.txt", "" },
        };
        QStringList named;
        for (const auto &c : captures) {
            QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.tail) << true;
            named.append(QString::fromLatin1(c.name));
        }
        // A capture added to the folder fails here until its rows are written down.
        const QString dir = TestSupport::realWorldDir();
        // Without this check an empty folder name would turn into "/stdout", a path from the root
        // of the file system.
        const QStringList present
            = dir.isEmpty() ? QStringList() : QDir(dir + QStringLiteral("/stdout")).entryList(QDir::Files, QDir::Name);
        for (const QString &name : present) {
            if (!named.contains(name))
                QTest::newRow(qPrintable(name)) << name << QString() << false;
        }
    }
    void realConsoleCaptures_giveOnlyTheSummary()
    {
        QFETCH(QString, name);
        QFETCH(QString, summaryTail);
        QFETCH(bool, known);
        KELVO_REQUIRE_REALWORLD(QStringLiteral("stdout/") + name);
        QVERIFY2(known, "no expected rows are written down for this capture");
        const QByteArray bytes = TestSupport::readBytes(TestSupport::realWorldDir() + QStringLiteral("/stdout/") + name);
        QList<ErrorRow> rows, fromLines;
        // Success is expected even for captures whose names say "fail", as no line in them carries
        // a mark.
        QVERIFY(parseCompilerLogBytes(bytes, Failed, Succeeded, rows));
        QVERIFY(parseCompilerLog(LineFile::fromBytes(bytes).lines, Failed, Succeeded, fromLines));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().message, Succeeded + QStringLiteral(", ") + summaryTail);
        QVERIFY(fromLines == rows);
    }

    // On a Japanese Windows a path's trail byte may be 0x5C ("\\") and a trail byte
    // may spell "Error" before a colon; both parses read the lines in that page.
    void sameAsLines_doubleByte()
    {
        const CodePage *sjis = CodePage::find(932);
        QVERIFY2(sjis, "code page 932 is not available: Qt was built without ICU");
        // Held in a named local so that it lasts to the end of the function; an unnamed temporary
        // would be gone before either parse ran.
        const ScopedAnsiCodePage japanese(*sjis);
        const QByteArray bytes = "Log: Log file open, 12/18/24 17:06:16\r\n"
                                 "Error: C:\\\x95\x5C\\Classes\\\x83\x5C.uc(3) : Error, \x93\xFA\x96\x7B\r\n"
                                 "Log: \x83"
                                 "Error: not a mark\r\n"
                                 "Warning: \x82\r\n";
        QList<ErrorRow> expected, actual;
        const bool expectedSuccess = parseCompilerLog(LineFile::fromBytes(bytes).lines, Failed, Succeeded, expected);
        QCOMPARE(parseCompilerLogBytes(bytes, Failed, Succeeded, actual), expectedSuccess);
        QVERIFY(actual == expected);
        // One error, one warning and the summary: the "Log:" line must add nothing.
        QCOMPARE(actual.size(), 3);
        QCOMPARE(actual[0],
            (ErrorRow { QStringLiteral("3"), QStringLiteral("Error"), QStringLiteral("日本"),
                QStringLiteral("C:\\表\\Classes\\ソ.uc") }));
        // The lead byte without a partner is not lost but kept as a lone surrogate, 0xDC00 + 0x82
        // = 0xDC82.
        QCOMPARE(actual[1].message, QString(QChar(char16_t(0xDC82))));
    }

    void realLogs()
    {
        KELVO_REQUIRE_REALWORLD(QStringLiteral("logs"));
        const QDir logs(TestSupport::realWorldDir() + QStringLiteral("/logs"));
        const QStringList names = logs.entryList(QDir::Files);
        // With an empty folder the loop would not run at all and the test would pass without
        // having compared anything.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            const QByteArray bytes = TestSupport::readBytes(logs.filePath(name));
            QList<ErrorRow> expected, actual;
            const bool expectedSuccess = parseCompilerLog(LineFile::fromBytes(bytes).lines, Failed, Succeeded, expected);
            QCOMPARE(parseCompilerLogBytes(bytes, Failed, Succeeded, actual), expectedSuccess);
            // There are no data rows here, so the file name in the message is what tells which log
            // differs.
            QVERIFY2(actual == expected, qPrintable(name));
            bool streamSuccess = false;
            QVERIFY2(streamed(bytes, 4096, &streamSuccess) == expected, qPrintable(name));
            QCOMPARE(streamSuccess, expectedSuccess);
        }
    }
};

// A QCoreApplication is enough, as nothing here opens a window. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestLogBytes)
#include "tst_logbytes.moc"
