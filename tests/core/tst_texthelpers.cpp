/*
 * Checks small text functions: picking a field out of a delimited line, counting a character,
 * checking a package name, reading a truth value and filling in a message. A slot ending in _data
 * fills a table, and Qt Test then runs the slot of the same name once per row. The other slots
 * hold their cases inline, and no state passes between slots.
 */
#include "core/TextHelpers.h"

#include <QtTest>

class TestTextHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void extractField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        const QString game = QStringLiteral("Shooter|C:\\Games\\Shooter|UT2004.ini|True");
        QTest::newRow("fourth of four") << game << QChar(u'|') << 4 << QStringLiteral("True");
        // Fields count from 1, and a number past the last field gives an empty text rather than an
        // error.
        QTest::newRow("beyond the last") << game << QChar(u'|') << 5 << QString();
        QTest::newRow("first") << game << QChar(u'|') << 1 << QStringLiteral("Shooter");
        QTest::newRow("no delimiter, first") << QStringLiteral("abc") << QChar(u',') << 1 << QStringLiteral("abc");
        QTest::newRow("no delimiter, second") << QStringLiteral("abc") << QChar(u',') << 2 << QString();
        QTest::newRow("empty text") << QString() << QChar(u',') << 1 << QString();
        QTest::newRow("empty middle field") << QStringLiteral("a,,b") << QChar(u',') << 2 << QString();
        QTest::newRow("after empty field") << QStringLiteral("a,,b") << QChar(u',') << 3 << QStringLiteral("b");
        QTest::newRow("trailing delimiter") << QStringLiteral("a,") << QChar(u',') << 2 << QString();
        QTest::newRow("zero") << QStringLiteral("a,b") << QChar(u',') << 0 << QString();
        // A field ends at the next delimiter, so splitting at = gives Core here, not Core=x.
        QTest::newRow("value after equals") << QStringLiteral("EditPackages=Core=x") << QChar(u'=') << 2
                                            << QStringLiteral("Core");
    }
    void extractField()
    {
        QFETCH(QString, text);
        QFETCH(QChar, delimiter);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(ExtractField(text, delimiter, n), expected);
    }

    void countChar()
    {
        // The three colons follow Error, the drive letter and the closing bracket.
        QCOMPARE(CountChar(u"Error: C:\\A.uc(1) : Error, x", u':'), 3);
        QCOMPARE(CountChar(u"", u':'), 0);
    }

    void isValidPackageName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits underscore") << QStringLiteral("My_Pkg2") << true;
        QTest::newRow("blank") << QStringLiteral("My Pkg") << false;
        QTest::newRow("dash") << QStringLiteral("Pkg-2") << false;
        // An empty name passes, so a caller that needs a name must check for emptiness itself.
        QTest::newRow("empty passes") << QString() << true;
        // Only ASCII letters count; a test with QChar::isLetter would let ä through.
        QTest::newRow("non-ASCII letter") << QStringLiteral("Päckage") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
    }
    void isValidPackageName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(IsValidPackageName(name), valid);
    }

    void readBool()
    {
        QVERIFY(isTrueText(u"TRUE"));
        QVERIFY(isTrueText(u" true "));
        QVERIFY(!isTrueText(u"False"));
        QVERIFY(!isTrueText(u"1"));
        QVERIFY(!isTrueText(u""));
    }

    void expandMessage_escapesAndValue()
    {
        QCOMPARE(expandMessage(QStringLiteral("Remove %s?"), QStringLiteral("MyMod")), QStringLiteral("Remove MyMod?"));
        // The source text holds a backslash and an n as two characters, and either letter case
        // becomes CR LF. With no value given, %S vanishes and the blank before it stays.
        QCOMPARE(expandMessage(QStringLiteral("Compile now?\\nAll ticked.\\Nok %S")),
            QStringLiteral("Compile now?\r\nAll ticked.\r\nok "));
    }
};

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
