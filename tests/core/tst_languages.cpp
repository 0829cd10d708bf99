/*
 * Checks the translation files beside kelvo.int in two ways. Two of the tests parse a translation
 * and kelvo.int as plain lines and compare their sections, keys and placeholders. The others load
 * files through loadLanguageFile and ask the resulting UiText for its texts, as the program's own
 * reader sees them. Three tests take their rows from a directory listing, so a newly added
 * language is covered without a change here; the fourth has a fixed table of words that show
 * whether a file holds the right language.
 */
#include "core/Language.h"
#include "core/LineFile.h"
#include "core/UiText.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

namespace {

// KELVO_LANG_DIR has to be defined as a string literal, because QStringLiteral accepts nothing
// else.
QString langDir()
{
    return QStringLiteral(KELVO_LANG_DIR);
}

// Section -> key -> value, keys in file order, as a translator sees the file.
using Sections = QMap<QString, QMap<QString, QString>>;

// A section gets its map entry when its first key is inserted, so a header with no keys under it
// leaves no trace in the result. QMap sorts sections and keys, which makes the comparisons below
// independent of their order in the file. A key repeated within a section keeps its last value.
Sections readSections(const QString &path)
{
    Sections sections;
    QString section;
    for (const QString &raw : LineFile::read(path).lines) {
        const QString line = raw.trimmed();
        // The line is already trimmed, so an indented comment is skipped too.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // Only the first equals sign splits: "Key=a=b" gives the key "Key" and the value "a=b".
        // The test eq > 0 drops lines without a sign (-1) and lines with nothing before it (0).
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            sections[section].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

} // namespace

// Every language file beside kelvo.int offers every text kelvo.int offers, and keeps
// what the program puts into them.
class TestLanguages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slot with the _data suffix to build the rows for the test of the same
    // name, so these wrappers give three tests the same table.
    void languageFiles_haveEveryKeyOfTheEnglishFile_data() { addLanguageFiles(); }
    void languageFiles_haveEveryKeyOfTheEnglishFile();
    void languageFiles_haveEveryBuiltInKey_data() { addLanguageFiles(); }
    void languageFiles_haveEveryBuiltInKey();
    void languageFiles_keepPlaceholdersAndLineBreaks_data() { addLanguageFiles(); }
    void languageFiles_keepPlaceholdersAndLineBreaks();
    void languageFiles_readAsTheirLanguage_data();
    void languageFiles_readAsTheirLanguage();

private:
    // One row per language file beside kelvo.int.
    static void addLanguageFiles();
};

void TestLanguages::addLanguageFiles()
{
    QTest::addColumn<QString>("path");
    const QStringList files = QDir(langDir()).entryList({ QStringLiteral("kelvo.*") }, QDir::Files, QDir::Name);
    QStringList extensions;
    for (const QString &file : files) {
        const QString ext = QFileInfo(file).suffix();
        // kelvo.int is the file the others are measured against, so it gets no row of its own.
        if (ext == QLatin1String("int") || ext == QLatin1String("txt"))
            continue;
        extensions.append(ext);
        QTest::newRow(qPrintable(file)) << QDir(langDir()).filePath(file);
    }
    // A wrong directory or a lost file would otherwise only make the table shorter. These four
    // extensions have to turn up.
    for (const char *expected : { "det", "est", "frt", "itt" })
        QVERIFY2(extensions.contains(QLatin1String(expected)), expected);
}

void TestLanguages::languageFiles_haveEveryKeyOfTheEnglishFile()
{
    QFETCH(QString, path);
    const Sections english = readSections(QDir(langDir()).filePath(QStringLiteral("kelvo.int")));
    const Sections translated = readSections(path);
    // Comparing the section names first means that each lookup by section below finds an entry.
    QCOMPARE(translated.keys(), english.keys());
    for (auto section = english.cbegin(); section != english.cend(); ++section) {
        // translated is const, so operator[] returns a copy and inserts nothing; the reference
        // keeps that copy alive for the loop body.
        const QMap<QString, QString> &keys = translated[section.key()];
        for (auto key = section->cbegin(); key != section->cend(); ++key) {
            QVERIFY2(keys.contains(key.key()), qPrintable(section.key() + u'/' + key.key()));
            QVERIFY2(!keys[key.key()].isEmpty(), qPrintable(section.key() + u'/' + key.key() + QStringLiteral(" is empty")));
        }
        // A key the program does not know is a misspelt one.
        for (auto key = keys.cbegin(); key != keys.cend(); ++key)
            QVERIFY2(section->contains(key.key()),
                qPrintable(section.key() + u'/' + key.key() + QStringLiteral(" is not in kelvo.int")));
    }
}

void TestLanguages::languageFiles_haveEveryBuiltInKey()
{
    QFETCH(QString, path);
    // Each file is loaded into a fresh UiText, so a text from one cannot hide its absence in the
    // other.
    for (const QString &file : { path, QDir(langDir()).filePath(QStringLiteral("kelvo.int")) }) {
        UiText ui;
        QVERIFY(loadLanguageFile(ui, file));
        for (const QString &key : UiText::kelvoKeys() + UiText::messageKeys())
            QVERIFY2(!ui.value(key).isEmpty(), qPrintable(QFileInfo(file).fileName() + u':' + key));
    }
}

void TestLanguages::languageFiles_keepPlaceholdersAndLineBreaks()
{
    QFETCH(QString, path);
    const Sections english = readSections(QDir(langDir()).filePath(QStringLiteral("kelvo.int")));
    const Sections translated = readSections(path);
    for (auto section = english.cbegin(); section != english.cend(); ++section) {
        for (auto key = section->cbegin(); key != section->cend(); ++key) {
            // A missing section or key yields an empty string here. It fails below if the English
            // text has a placeholder or line break, and is otherwise left to the key test.
            const QString value = translated[section.key()].value(key.key());
            const QString where = key.key() + QStringLiteral(": ") + value;
            // Only the number of placeholders is compared: two %s in English need two in the
            // translation, with %S counted as well.
            QVERIFY2(
                value.count(QLatin1String("%s"), Qt::CaseInsensitive) == key->count(QLatin1String("%s"), Qt::CaseInsensitive),
                qPrintable(where));
            // The pattern is the two characters backslash and n, as they stand in the file, not a
            // real line feed.
            QVERIFY2(
                value.count(QLatin1String("\\n"), Qt::CaseInsensitive) == key->count(QLatin1String("\\n"), Qt::CaseInsensitive),
                qPrintable(where));
            // The settings reader drops quotes around a whole value.
            QVERIFY2(!(value.size() > 1 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')),
                qPrintable(where));
        }
    }
}

void TestLanguages::languageFiles_readAsTheirLanguage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("deleteText");
    QTest::newRow("German") << QStringLiteral("kelvo.det") << QStringLiteral("Ja") << QStringLiteral("Löschen");
    QTest::newRow("French") << QStringLiteral("kelvo.frt") << QStringLiteral("Oui") << QStringLiteral("Supprimer");
    QTest::newRow("Spanish") << QStringLiteral("kelvo.est") << QStringLiteral("Sí") << QStringLiteral("Eliminar");
    QTest::newRow("Italian") << QStringLiteral("kelvo.itt") << QStringLiteral("Sì") << QStringLiteral("Elimina");
}

void TestLanguages::languageFiles_readAsTheirLanguage()
{
    QFETCH(QString, file);
    QFETCH(QString, yes);
    QFETCH(QString, deleteText);
    UiText ui;
    QVERIFY(loadLanguageFile(ui, QDir(langDir()).filePath(file)));
    QCOMPARE(ui.text(QStringLiteral("Yes")), yes);
    QCOMPARE(ui.text(QStringLiteral("Delete")), deleteText);
    // Qt's decoders put U+FFFD where bytes do not fit the encoding, so finding one means that the
    // file was read with the wrong encoding or holds damaged text.
    for (const QString &key : UiText::kelvoKeys() + UiText::messageKeys())
        QVERIFY2(!ui.value(key).contains(QChar::ReplacementCharacter), qPrintable(key));
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLanguages)
#include "tst_languages.moc"
