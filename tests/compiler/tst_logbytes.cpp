// The byte-level parse must give exactly what parsing the lines LineFile reads gives.
#include "compiler/LogParser.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

namespace {

const QString Failed = QStringLiteral("Compile failed");
const QString Succeeded = QStringLiteral("Compile succeeded");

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

const char *const SampleLog = "Log: Log file open, 12/18/24 17:06:16\r\n"
                              "Log: Compiling MyActor\r\n"
                              "Error: C:\\Games\\MyMod\\Classes\\MyActor.uc(12) : Error, Unexpected end of file\r\n"
                              "Warning: C:\\Games\\MyMod\\Classes\\MyActor.uc(40) : Warning, Bad token\r\n"
                              "Log: Error: none\r\n"
                              "Warning: Failed to load MyMod\r\n";

} // namespace

class TestLogBytes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only a line end") << QByteArray("\r\n");
        QTest::newRow("CR LF") << QByteArray(SampleLog);
        QTest::newRow("LF") << QByteArray(SampleLog).replace("\r\n", "\n");
        QTest::newRow("CR") << QByteArray(SampleLog).replace("\r\n", "\r");
        QTest::newRow("mixed line ends, no final one")
            << QByteArray("Log: open, 01/02/25\rError: a.uc(1) : Error, x\n\nWarning: b\r\n\rError:");
        QTest::newRow("mark at the very start") << QByteArray("Error: C:\\A\\Classes\\B.uc(5) : Error, Missing ;");
        QTest::newRow("colons without marks") << QByteArray("a:b:c\r\n:::\r\nError\r\nrror:\r\nWarning :x\r\n");
        QTest::newRow("critical with reason")
            << QByteArray("Log: open, 07/06/14 17:08:15\nCritical: appError called:\nCritical: Failed to find package\n"
                          "Critical: Windows GetLastError: x\nError: later one\n");
        QTest::newRow("critical after timestamp")
            << QByteArray("Log: open, x\n[0012.34] Critical: Out of memory\n[0012.35] Error: ignored? no\n");
        QTest::newRow("critical without reason") << QByteArray("Log: open, x\nCritical: appError called:\n");
        QTest::newRow("critical in mid line") << QByteArray("Log: open, x\nLog: Critical: not a crash\n");
        QTest::newRow("cp1252 bytes")
            << QByteArray("Log: open, \x80uro\r\nError: C:\\Spiele\\M\xfc\\Classes\\\x93Q\x94.uc(3) : Error, \x85 bad\r\n");
        QTest::newRow("UTF-8 without mark")
            << QByteArray("Log: open, caf\xc3\xa9\r\nWarning: C:\\Jeux\\\xc3\xa9t\xc3\xa9\\Classes\\A.uc(7) : Warning, \xe2\x80\x9cx\xe2\x80\x9d\r\n");
        QTest::newRow("UTF-8 with mark and a stray byte")
            << QByteArray("\xEF\xBB\xBFLog: open, \xc3\xa9\r\nError: C:\\A\xff\\Classes\\B.uc(2) : Error, \xe9t\xc3\xa9\r\n");
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16 LE") << utf16(QString::fromLatin1(SampleLog), true);
        QTest::newRow("UTF-16 BE") << utf16(QString::fromLatin1(SampleLog), false);
    }

    void sameAsLines()
    {
        QFETCH(QByteArray, bytes);
        QList<ErrorRow> expected, actual;
        const bool expectedSuccess = ParseCompilerLog(LineFile::fromBytes(bytes).lines, Failed, Succeeded, expected);
        const bool success = ParseCompilerLogBytes(bytes, Failed, Succeeded, actual);
        QCOMPARE(success, expectedSuccess);
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i) {
            QCOMPARE(actual[i].line, expected[i].line);
            QCOMPARE(actual[i].type, expected[i].type);
            QCOMPARE(actual[i].message, expected[i].message);
            QCOMPARE(actual[i].file, expected[i].file);
        }
    }

    void realLogs()
    {
        const QString root = TestSupport::realWorldDir();
        if (root.isEmpty())
            QSKIP("the folder of real compiler logs is not beside the project");
        const QDir logs(root + QStringLiteral("/logs"));
        const QStringList names = logs.entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            const QByteArray bytes = TestSupport::readBytes(logs.filePath(name));
            QList<ErrorRow> expected, actual;
            const bool expectedSuccess = ParseCompilerLog(LineFile::fromBytes(bytes).lines, Failed, Succeeded, expected);
            QCOMPARE(ParseCompilerLogBytes(bytes, Failed, Succeeded, actual), expectedSuccess);
            QVERIFY2(actual == expected, qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestLogBytes)
#include "tst_logbytes.moc"
