/*
 * Checks how the texts of the user interface get from localisation files into UiText. A new UiText
 * answers with built-in texts; after loadLanguageFile succeeds, keys that the file lacks read as
 * empty, except the later added ones, which keep their built-in text. Most tests write a file into
 * a fresh temporary folder, load it, and compare what text() or value() returns. A load can also
 * report the numbers of lines too damaged to read. LoadLanguage sits on top and picks the file by
 * the Language of an AppState, next to the executable.
 */
#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/IniStore.h"
#include "core/Language.h"
#include "core/LineFile.h"
#include "core/TextHelpers.h"
#include "core/UiText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::writeBytes;

namespace {

// The encoder writes no byte-order mark, so callers put FF FE in front themselves. That also lets
// the result be searched for, or appended, in the middle of a file.
QByteArray utf16le(const QString &text)
{
    QStringEncoder le(QStringEncoder::Utf16LE);
    return le.encode(text);
}

// What a byte-wise LF to CR LF conversion does to a UTF-16 file: a CR byte before every
// LF byte, which shifts the rest of each line by one byte.
QByteArray withNewlineConversion(QByteArray bytes)
{
    // A UTF-16LE line feed is 0A 00 and becomes 0D 0A 00, one byte more. After the first one the
    // text is off by one byte, after the second by two, which is a whole character again. So the
    // lines are damaged in turn: 2, 4, 6 and so on.
    return bytes.replace("\n", "\r\n");
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Valid only after init(), which creates the folder.
    QString path(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Runs before each test and each data row. Assigning the new folder destroys the previous one
    // with its files, so no language file is left over for the next test.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void builtInTexts_coverEveryKey()
    {
        const UiText ui;
        QVERIFY(!ui.isLoaded());
        // The first 14 message keys must keep this order; more may follow them.
        QCOMPARE(UiText::messageKeys().mid(0, 14),
            (QStringList { "Msg1", "Msg2", "Msg3", "Msg4", "Msg5", "Msg6", "Msg7", "Msg8", "Msg9", "Msg10", "Msg11", "Msg12",
                "Msg13", "Msg14" }));
        for (const QString &key : UiText::kelvoKeys() + UiText::messageKeys())
            QVERIFY2(!ui.text(key).isEmpty(), qPrintable(key));
        for (const char *key : { "Packages", "ParamsHint", "HideLog", "PkgSetting", "BrowseIni", "Stop", "TickChanged" })
            QVERIFY2(UiText::kelvoKeys().contains(QLatin1String(key)), key);
        // These texts need the placeholder, which expandMessage replaces with a name.
        QVERIFY(ui.text(QStringLiteral("Msg4")).contains(QLatin1String("%s")));
        QVERIFY(ui.text(QStringLiteral("PkgSetting")).contains(QLatin1String("%s")));
        // What is looked for is a backslash followed by the letter n, two characters and not a
        // line break. expandMessage turns them into CR LF when the message is shown.
        for (const char *key : { "Msg10", "Msg11", "Msg12" })
            QVERIFY2(ui.text(QLatin1String(key)).contains(QLatin1String("\\n")), key);
    }

    // A failed load returns false and leaves the object as it was: the value set by hand stays,
    // and other keys still give their built-in text.
    void missingFile_changesNothing()
    {
        UiText ui;
        ui.set(QStringLiteral("Yes"), QStringLiteral("kept"));
        QVERIFY(!loadLanguageFile(ui, path("kelvo.det")));
        QVERIFY(!ui.isLoaded());
        QCOMPARE(ui.value(QStringLiteral("Yes")), QStringLiteral("kept"));
        QCOMPARE(ui.text(QStringLiteral("Compile")), QStringLiteral("Compile"));
    }

    void load_readsBothSections_missingKeysEmpty()
    {
        // "Yes" is in quotes to show that they are taken off, and "No" stands in a foreign
        // section, where it must not be found.
        writeBytes(path("kelvo.det"),
            "[KELVO]\r\nCompile=Kompilieren\r\nLine=Zeile:\r\nYes=\"Ja\"\r\n"
            "[Messages]\r\nMsg4=Paket %s entfernen?\r\nMsg11=Jetzt kompilieren?\\nAlles neu.\r\n"
            "[Other]\r\nNo=Falsch\r\n");
        UiText ui;
        QVERIFY(loadLanguageFile(ui, path("kelvo.det")));
        QVERIFY(ui.isLoaded());
        QCOMPARE(ui.text(QStringLiteral("Compile")), QStringLiteral("Kompilieren"));
        QCOMPARE(ui.text(QStringLiteral("Yes")), QStringLiteral("Ja"));
        // text() hands the placeholder out unfilled; filling it is left to expandMessage.
        QCOMPARE(ui.text(QStringLiteral("Msg4")), QStringLiteral("Paket %s entfernen?"));
        // Keys the file lacks (or holds in another section) read as empty once a file is loaded.
        QCOMPARE(ui.text(QStringLiteral("No")), QString());
        QCOMPARE(ui.text(QStringLiteral("Msg1")), QString());
        QCOMPARE(
            expandMessage(ui.text(QStringLiteral("Msg4")), QStringLiteral("MyMod")), QStringLiteral("Paket MyMod entfernen?"));
        // The file holds a backslash and an n between the two sentences, and only expandMessage
        // makes a line break of them.
        QCOMPARE(expandMessage(ui.text(QStringLiteral("Msg11"))), QStringLiteral("Jetzt kompilieren?\r\nAlles neu."));
        // Keys Kelvo added after such files were written keep their English text instead.
        for (const char *key : { "TickChanged", "Stop", "IniNotFound", "AskDeleteAllGames" }) {
            // isAddedKey marks the exceptions to the rule above: for these, a loaded file without
            // the key still gives the default text.
            QVERIFY2(UiText::isAddedKey(QLatin1String(key)), key);
            QCOMPARE(ui.value(QLatin1String(key)), UiText::defaultText(QLatin1String(key)));
            QVERIFY(!ui.value(QLatin1String(key)).isEmpty());
        }
    }

    void load_encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Both sections contain a letter outside ASCII, so a wrongly guessed encoding changes the
        // compared texts.
        const QString text = QStringLiteral("[KELVO]\r\nPackages=P\u00e4ckchen:\r\n[Messages]\r\nMsg13=Liste ge\u00e4ndert. "
                                            "Speichern?\r\n");
        QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE), latin(QStringEncoder::Latin1),
            utf8(QStringEncoder::Utf8);
        // The encoders write no mark of their own, so each row adds the one it is named for. The
        // 8-bit row has none and relies on "ä" being the byte E4 in the page used for unmarked
        // files.
        QTest::newRow("UTF-16LE with mark") << QByteArray("\xff\xfe" + QByteArray(le.encode(text)));
        QTest::newRow("UTF-16BE with mark") << QByteArray("\xfe\xff" + QByteArray(be.encode(text)));
        QTest::newRow("8-bit") << QByteArray(latin.encode(text));
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf" + QByteArray(utf8.encode(text)));
    }

    void load_encodings()
    {
        QFETCH(QByteArray, bytes);
        // All rows use the same file name, so the encoding can only be told from the bytes, not
        // from the extension.
        writeBytes(path("kelvo.kot"), bytes);
        UiText ui;
        QVERIFY(loadLanguageFile(ui, path("kelvo.kot")));
        QCOMPARE(ui.text(QStringLiteral("Packages")), QStringLiteral("P\u00e4ckchen:"));
        QCOMPARE(ui.text(QStringLiteral("Msg13")), QStringLiteral("Liste ge\u00e4ndert. Speichern?"));
    }

    // A real UTF-16LE localisation file: it is read as sections and keys like any other.
    void load_realWorldUtf16File()
    {
        KELVO_REQUIRE_REALWORLD(QStringLiteral("int/ut2004_CTF-January_utf16le.int"));
        const QString file = TestSupport::realWorldDir() + QStringLiteral("/int/ut2004_CTF-January_utf16le.int");
        const QByteArray original = TestSupport::readBytes(file);
        QVERIFY(original.startsWith("\xff\xfe"));
        QStringEncoder le(QStringEncoder::Utf16LE);
        // The added section begins with a line end, so that its header starts a line even if the
        // original does not end with one.
        writeBytes(path("kelvo.int"), original + QByteArray(le.encode(QStringLiteral("\r\n[KELVO]\r\nExit=Ende\r\n"))));
        UiText ui;
        QVERIFY(loadLanguageFile(ui, path("kelvo.int")));
        QCOMPARE(ui.text(QStringLiteral("Exit")), QStringLiteral("Ende"));
    }

    // A UTF-16 file broken by a newline conversion: the lines that still read as text
    // are loaded, the others are skipped and named.
    void load_damagedUtf16_loadsTheIntactLines()
    {
        const QString text = QStringLiteral("[KELVO]\r\nCompile=Kompilieren\r\nExit=Beenden\r\nYes=Ja\r\n"
                                            "[Messages]\r\nMsg1=Fertig\r\nMsg4=Paket %s entfernen?");
        writeBytes(path("kelvo.kot"), withNewlineConversion("\xff\xfe" + utf16le(text)));
        UiText ui;
        // The 99 must be gone afterwards: a load replaces the list it is given and does not add to
        // it.
        QList<qsizetype> damaged { 99 };
        QVERIFY(loadLanguageFile(ui, path("kelvo.kot"), &damaged));
        // Lines are counted from 1.
        QCOMPARE(damaged, (QList<qsizetype> { 2, 4, 6 }));
        QCOMPARE(ui.text(QStringLiteral("Exit")), QStringLiteral("Beenden"));
        QCOMPARE(ui.text(QStringLiteral("Msg4")), QStringLiteral("Paket %s entfernen?"));
        // The keys on damaged lines behave like keys the file lacks: they are empty and do not
        // fall back to the built-in text.
        for (const char *key : { "Compile", "Yes", "Msg1" })
            QVERIFY2(ui.value(QLatin1String(key)).isEmpty(), key);

        // An intact file names no line.
        writeBytes(path("kelvo.kot"), "\xff\xfe" + utf16le(text));
        // The same object and list are used again, so this also shows that a second load clears
        // the old line numbers and supplies the texts lost before.
        QVERIFY(loadLanguageFile(ui, path("kelvo.kot"), &damaged));
        QVERIFY(damaged.isEmpty());
        QCOMPARE(ui.text(QStringLiteral("Yes")), QStringLiteral("Ja"));
    }

    // The real Korean file damaged that way: every other line from the second on is
    // damaged. Its [General] section, renamed to Kelvo's, gives the intact "No" and
    // loses "Yes", whose line is damaged.
    void load_realDamagedUtf16File()
    {
        const QString relative = QStringLiteral("int/ut2004_Core_utf16le_DAMAGED_by_newline_conversion.kot");
        KELVO_REQUIRE_REALWORLD(relative);
        QByteArray bytes = TestSupport::readBytes(TestSupport::realWorldDir() + u'/' + relative);
        // Exactly one match, so the replacement below cannot rename more than one section, and a
        // changed sample file is noticed here.
        QCOMPARE(bytes.count(utf16le(QStringLiteral("[General]"))), 1);
        bytes.replace(utf16le(QStringLiteral("[General]")), utf16le(QStringLiteral("[KELVO]")));
        // These lines are added after the damage was done and are encoded properly, so Exit must
        // load although it follows damaged lines.
        writeBytes(path("kelvo.kot"), bytes + utf16le(QStringLiteral("\r\n[KELVO]\r\nExit=\uB05D\r\n")));

        UiText ui;
        QList<qsizetype> damaged;
        QVERIFY(loadLanguageFile(ui, path("kelvo.kot"), &damaged));
        QList<qsizetype> expected;
        // Builds 2, 4, 6 up to 88, the 44 even lines of the damaged part.
        for (qsizetype line = 2; line <= 88; line += 2)
            expected.append(line);
        QCOMPARE(damaged, expected);
        QCOMPARE(ui.text(QStringLiteral("No")), QStringLiteral("\uC544\uB2C8\uC624"));
        QCOMPARE(ui.value(QStringLiteral("Yes")), QString());
        QCOMPARE(ui.text(QStringLiteral("Exit")), QStringLiteral("\uB05D"));
    }

    // Real 8-bit (Latin-1) localisation files: their letters outside ASCII read right,
    // and a section renamed to Kelvo's loads.
    void load_realLatin1Files_data()
    {
        // key and value are checked in the [Errors] section of the untouched file; yes is the text
        // of "Yes" once [General] has been renamed.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("yes");
        // The apostrophes and the %s inside the value are ordinary text and must come through
        // unchanged.
        QTest::newRow("German") << QStringLiteral("int/ut2004_Core_latin1.det") << QStringLiteral("ExportOpen")
                                << QStringLiteral("Fehler b. Export. v. %s: Datei '%s' nicht ge\u00f6ffnet")
                                << QStringLiteral("Ja");
        QTest::newRow("Spanish") << QStringLiteral("int/ut2004_Core_latin1.est") << QStringLiteral("PackageVersion")
                                 << QStringLiteral("Versi\u00f3n del paquete '%s' no coincidente") << QStringLiteral("S\u00ed");
        QTest::newRow("French") << QStringLiteral("int/ut2004_Core_latin1.frt") << QStringLiteral("Aborted")
                                << QStringLiteral("Annul\u00e9") << QStringLiteral("Oui");
    }
    void load_realLatin1Files()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, yes);
        KELVO_REQUIRE_REALWORLD(file);
        const QByteArray bytes = TestSupport::readBytes(TestSupport::realWorldDir() + u'/' + file);
        // Parsed straight from the bytes first, so a fault in reading the encoding shows apart
        // from one in loading the texts.
        const IniDocument doc = IniDocument::fromBytes(bytes);
        QCOMPARE(doc.file().encoding, LineFile::Encoding::Ansi);
        QCOMPARE(doc.ReadString(QStringLiteral("Errors"), key), value);

        QByteArray renamed = bytes;
        // Makes sure that the rename below changes one header and no more.
        QCOMPARE(renamed.count("[General]"), 1);
        writeBytes(path("kelvo.det"), renamed.replace("[General]", "[KELVO]"));
        UiText ui;
        QList<qsizetype> damaged;
        QVERIFY(loadLanguageFile(ui, path("kelvo.det"), &damaged));
        // Letters outside ASCII in an 8-bit file must not be mistaken for damage.
        QVERIFY(damaged.isEmpty());
        QCOMPARE(ui.text(QStringLiteral("Yes")), yes);
        // The section has no "Exit", and the built-in text must not show through once a file is
        // loaded.
        QCOMPARE(ui.text(QStringLiteral("Exit")), QString());
    }

    // Language=det reads <exe>.det next to the executable and no other file.
    void loadLanguage_followsLanguageSetting()
    {
        // The path comes from AppPaths and lies outside the temporary folder, so init() does not
        // clear these files away and the test has to remove them itself.
        const QString det = AppPaths::languageFile(QStringLiteral("det"));
        const QString intFile = AppPaths::languageFile(QStringLiteral("int"));
        QCOMPARE(QFileInfo(det).fileName(), AppPaths::exeStem() + QStringLiteral(".det"));
        writeBytes(det, "[KELVO]\r\nExit=Beenden\r\n");
        // A second language file lies beside the first, with another text for the same key, so
        // that loading the wrong one is noticed.
        writeBytes(intFile, "[KELVO]\r\nExit=Leave\r\n");
        AppState state;
        state.Language = QStringLiteral("det");
        // The result is kept and the files are removed before anything is checked. A failing check
        // leaves the function at once and would leave them lying next to the executable, where
        // other tests could load them.
        const bool loaded = LoadLanguage(state);
        QFile::remove(det);
        QFile::remove(intFile);
        QVERIFY(loaded);
        QCOMPARE(state.ui.text(QStringLiteral("Exit")), QStringLiteral("Beenden"));

        // There is no file for this language. The load fails, and the German text from before
        // stays in place.
        state.Language = QStringLiteral("xyz");
        QVERIFY(!LoadLanguage(state));
        QCOMPARE(state.ui.text(QStringLiteral("Exit")), QStringLiteral("Beenden"));
    }

    // The shipped kelvo.int lies next to the executables and says what the built-in texts say.
    void shippedFile_isCompleteAndMatchesBuiltInTexts()
    {
        const QString shipped = QStringLiteral(KELVO_BIN_DIR "/kelvo.int");
        QVERIFY2(QFile::exists(shipped), qPrintable(shipped));
        UiText ui;
        QVERIFY(loadLanguageFile(ui, shipped));
        // Ties the two sources of text together: whoever changes a built-in text has to change
        // kelvo.int in the same way, or this loop fails and names the key or shows both texts.
        for (const QString &key : UiText::kelvoKeys() + UiText::messageKeys()) {
            QVERIFY2(!ui.value(key).isEmpty(), qPrintable(key));
            QCOMPARE(ui.value(key), UiText::defaultText(key));
        }
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
