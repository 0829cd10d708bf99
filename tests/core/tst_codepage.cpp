// The 8-bit code pages of Windows, with tables built from this system's converters:
// what a Polish, Russian or Japanese Windows reads and writes where Kelvo's files
// have no byte-order mark.
#include "core/CodePage.h"
#include "core/LineFile.h"
#include "packages/EditPackages.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pages the tests need; a system without them cannot show the behaviour at all.
const CodePage &page(int number)
{
    const CodePage *p = CodePage::find(number);
    if (!p)
        qFatal("code page %d is not available: Qt was built without ICU", number);
    return *p;
}

QByteArray everyByteButLineEnds()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all += char(b);
    }
    return all;
}

// Shift-JIS lines a Japanese Windows writes: "表" and "ソ" end in 0x5C, the byte of
// "\"; "￢" has a second, IBM form (EE F9) besides the usual 81 CA; 0x80, 0xA0 and
// a lead byte with no trail start no character.
const QByteArray JapaneseComments = "; \x95\x5C\x83\x5C \x93\xFA\x96\x7B\x8C\xEA\r\n"
                                    "; \xEE\xF9 \x81\xCA\r\n"
                                    "; \x80\xA0 \x82\r\n";

} // namespace

class TestCodePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void singleBytePages_keepEveryByte_data()
    {
        QTest::addColumn<int>("number");
        for (int number : { 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258 })
            QTest::newRow(qPrintable(QString::number(number))) << number;
    }
    void singleBytePages_keepEveryByte()
    {
        QFETCH(int, number);
        const CodePage *p = CodePage::find(number);
        if (!p && number != 1250 && number != 1251)
            QSKIP("this system has no converter for the page");
        QVERIFY(p);
        QVERIFY(!p->isDoubleByte());
        const QByteArray all = everyByteButLineEnds();
        const QString text = p->decode(all);
        QCOMPARE(text.size(), all.size());
        QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), all.size()); // one to one
        QCOMPARE(p->encode(text).value_or(QByteArray()), all);
        const LineFile file = LineFile::fromBytes(all + "\nend", *p);
        QCOMPARE(file.toBytes(), all + "\nend");
    }

    void knownCharacters_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1250 Polish") << 1250 << QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1")
                                     << QStringLiteral("Zażółć gęślą jaźń");
        QTest::newRow("1250 undefined byte is its C1 control") << 1250 << QByteArray("\x81") << QStringLiteral("\u0081");
        QTest::newRow("1251 Russian") << 1251 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0")
                                      << QStringLiteral("Привет, мир");
        QTest::newRow("1251 undefined byte is its C1 control") << 1251 << QByteArray("\x98") << QStringLiteral("\u0098");
        QTest::newRow("932 kanji") << 932 << QByteArray("\x93\xFA\x96\x7B\x8C\xEA") << QStringLiteral("日本語");
        QTest::newRow("932 trail byte 0x5C is no separator")
            << 932 << QByteArray("C:\\\x95\x5C\\\x83\x5C.uc") << QStringLiteral("C:\\表\\ソ.uc");
        QTest::newRow("932 half-width kana") << 932 << QByteArray("\xB1\xB2") << QStringLiteral("ｱｲ");
        QTest::newRow("932 Windows' own wave dash") << 932 << QByteArray("\x81\x60") << QStringLiteral("\uFF5E");
        QTest::newRow("932 NEC circled digit") << 932 << QByteArray("\x87\x40") << QStringLiteral("①");
        QTest::newRow("932 ASCII backslash") << 932 << QByteArray("a\\b") << QStringLiteral("a\\b");
    }
    void knownCharacters()
    {
        QFETCH(int, number);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const CodePage &p = page(number);
        QCOMPARE(p.decode(bytes), text);
        QCOMPARE(p.encode(text).value_or(QByteArray("(none)")), bytes);
    }

    // A double-byte page keeps the bytes that start no character, and a line end byte
    // never hides in a character, so splitting lines by byte and by text agree.
    void doubleByte_readsLinesAndKeepsStrayBytes()
    {
        const CodePage &sjis = page(932);
        QVERIFY(sjis.isDoubleByte());
        const LineFile file = LineFile::fromBytes(JapaneseComments + "\x82\r\nx\x82", sjis);
        const auto kept = [](char16_t byte) { return QString(QChar(char16_t(0xDC00 | byte))); };
        QCOMPARE(file.lines,
            (QStringList { QStringLiteral("; 表ソ 日本語"), QStringLiteral("; ￢ ￢"),
                "; " + kept(0x80) + kept(0xA0) + " " + kept(0x82), kept(0x82), "x" + kept(0x82) }));
        // The IBM form of "￢" is written in the form Windows writes; everything else as read.
        QByteArray expected = JapaneseComments + "\x82\r\nx\x82";
        expected.replace("\xEE\xF9", "\x81\xCA");
        QCOMPARE(file.toBytes(), expected);
    }

    // 0x80-0x9F of 1252 are the euro sign, quotes and dashes: the C1 controls are no
    // characters of it, but for the five its undefined bytes stand for.
    void textThePageLacks_isWrittenAsUtf8_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("1251 Polish") << 1251 << QStringLiteral("Zażółć") << QByteArray("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
        QTest::newRow("1252 U+0080, not the euro sign") << 1252 << QStringLiteral("\u0080") << QByteArray("\xC2\x80");
        QTest::newRow("1252 U+0092, not the quote") << 1252 << QStringLiteral("it\u0092s") << QByteArray("it\xC2\x92s");
    }
    void textThePageLacks_isWrittenAsUtf8()
    {
        QFETCH(int, number);
        QFETCH(QString, line);
        QFETCH(QByteArray, utf8);
        QVERIFY(!page(number).encode(line));
        LineFile file = LineFile::fromBytes("a\r\n", page(number));
        file.lines.append(line);
        QCOMPARE(file.toBytes(), "a\r\n" + utf8 + "\r\n");
        QCOMPARE(LineFile::fromBytes(file.toBytes(), page(number)).lines, file.lines);
    }

    // ansi() is Windows-1252 here; while a page stands in for the system's, every
    // reader and writer that takes the default uses it, and afterwards 1252 again.
    void ansi_isTheSystemsPageUntilReplaced()
    {
        QCOMPARE(CodePage::ansi().number(), 1252);
        {
            const ScopedAnsiCodePage polish(page(1250));
            QCOMPARE(CodePage::ansi().number(), 1250);
            {
                const ScopedAnsiCodePage russian(page(1251));
                QCOMPARE(LineFile::fromBytes("\xCC\xEE\xE4").lines, QStringList { QStringLiteral("Мод") });
            }
            QCOMPARE(LineFile::fromBytes("\xA3\xF3\x64\x9F").lines, QStringList { QStringLiteral("Łódź") });
            LineFile created;
            created.lines = { QStringLiteral("Łódź") };
            QCOMPARE(created.toBytes(), QByteArray("\xA3\xF3\x64\x9F\r\n"));
        }
        QCOMPARE(CodePage::ansi().number(), 1252);
        QCOMPARE(LineFile::fromBytes("\xA3").lines, QStringList { QStringLiteral("£") });
    }

    // Rewriting the package list of a Japanese INI copies every other line as it was,
    // whichever way the file is rewritten.
    void packageListRewrite_doubleByte_keepsOtherLines_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray section = "[Editor.EditorEngine]\r\n";
        QTest::newRow("package lines replaced in place")
            << (JapaneseComments + section + "EditPackages=Core\r\n; \x83\x5C\r\nEditPackages=Old\r\n")
            << (JapaneseComments + section + "EditPackages=Core\r\n; \x83\x5C\r\nEditPackages=MyMod\r\n");
        // A trail byte "E" before "ditPackages" is no package line.
        QTest::newRow("EditPackages only in bytes") << (section
            + "\x83"
              "EditPackages=X\r\nEditPackages=Core\r\n")
                                                    << (section
                                                           + "\x83"
                                                             "EditPackages=X\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n");
    }
    void packageListRewrite_doubleByte_keepsOtherLines()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, expected);
        const ScopedAnsiCodePage japanese(page(932));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("UT2004.ini"));
        TestSupport::writeBytes(path, ini);
        const QStringList names = readEditPackageNames(path);
        WriteEditPackages(path, { QStringLiteral("Core"), QStringLiteral("MyMod") }, true);
        QCOMPARE(TestSupport::readBytes(path), expected);
        QCOMPARE(TestSupport::readBytes(path + QStringLiteral(".backup")), ini);
        QVERIFY(!names.contains(QStringLiteral("X")));
    }

    // A name outside ASCII makes the whole file be rewritten; it is written in the
    // page, and the other lines come back as they were.
    void packageListRewrite_nonAsciiName_inThePage()
    {
        const ScopedAnsiCodePage japanese(page(932));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("UT2004.ini"));
        const QByteArray comment = "; \x95\x5C \x80\r\n";
        TestSupport::writeBytes(path, comment + "[Editor.EditorEngine]\r\nEditPackages=Core\r\n");
        WriteEditPackages(path, { QStringLiteral("Core"), QStringLiteral("日本Mod") }, false);
        QCOMPARE(TestSupport::readBytes(path),
            comment + "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=\x93\xFA\x96\x7BMod\r\n");
        QCOMPARE(readEditPackageNames(path), (QStringList { QStringLiteral("Core"), QStringLiteral("日本Mod") }));
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
