/*
 * Checks reading and rewriting the EditPackages list of a game's INI file, where everything except
 * the package lines has to survive byte for byte. Most write tests go through rewrite(), which
 * stores given bytes, writes a list of names and returns the new bytes for comparison with a
 * literal. Further tests cover encodings, backups, the digest that detects a change made in
 * between, and failures to write. For real INIs no expected text exists, so listLines() splits the
 * file before and after with its own parser and the two results are compared.
 */
#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/PackageListModel.h"
#include "packages/EditPackages.h"
#include "packages/PackageOrder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readBytes;
using TestSupport::withCrLf;
using TestSupport::writeBytes;

namespace {

// Written independently of the code under test: "EditPackages" alone before the "=".
bool looksLikePackageLine(const QString &line)
{
    // The anchor at the line's start rejects ";EditPackages=", "+EditPackages=" and
    // "ModEditPackages=", and the "=" directly after optional blanks rejects
    // "EditPackagesInPath=". Letter case matters, so "editpackages=" is no package line either.
    static const QRegularExpression re(QStringLiteral("^[ \\t]*EditPackages[ \\t]*="));
    return re.match(line).hasMatch();
}

bool looksLikePackageLine(const QByteArray &line)
{
    // Latin-1 turns each byte into one character, so 8-bit text of unknown encoding passes through
    // without loss.
    return looksLikePackageLine(QString::fromLatin1(line));
}

QByteArray joinCrLf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

// An 8-bit INI seen line by line, written independently of the code under test: the
// package lines of the list's section ([Editor.EditorEngine] when it has any, else the
// first section with package lines), every other line with its line end, and the kinds
// of line end the file uses.
struct ListLines {
    // The whole line without its line end, in file order, so blanks around the key can still be
    // compared.
    QList<QByteArray> packageTexts;
    QList<std::pair<QByteArray, QByteArray>> kept; // text, line end
    // Counted among all lines of the file, from 0; -1 means that the list has no package line.
    qsizetype firstPackageLine = -1;
    // A last line without a line end adds nothing here.
    QSet<QByteArray> lineEnds;
};

// Works in three passes: split the bytes into lines, note the section that each line belongs to,
// then sort the lines into the list's own and the rest. The section can be chosen only after the
// second pass, because [Editor.EditorEngine] may come after another section with package lines.
ListLines listLines(const QByteArray &bytes)
{
    QList<std::pair<QByteArray, QByteArray>> lines;
    qsizetype start = 0;
    // The index runs one past the last byte so that a last line without a line end is still
    // collected.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size()) {
            // A file that ends with a line end has start == i here, and no empty extra line is
            // added.
            if (start < i)
                lines.append({ bytes.mid(start), QByteArray() });
            break;
        }
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        // CR LF counts as one line end, a lone CR or LF as one each. In "A\r\nB" the CR at 1 gives
        // length 2, the line "A" is stored with both bytes, i moves to 2 and the next line starts
        // at 3.
        const qsizetype endLength = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        lines.append({ bytes.mid(start, i - start), bytes.mid(i, endLength) });
        i += endLength - 1;
        start = i + 1;
    }
    // A "[" without its "]" on the same line is no header, so such a line stays part of the
    // section before it.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    QList<QString> sectionOf;
    // Stays empty until the first header, so lines above it form a section of their own with an
    // empty name.
    QString section;
    QStringList withPackages;
    for (const auto &[text, end] : lines) {
        const QRegularExpressionMatch m = header.match(QString::fromLatin1(text));
        // Trimmed and lower-cased, so that "[Editor.EditorEngine]" and a later
        // "[editor.editorengine]" count as the same section.
        if (m.hasMatch())
            section = m.captured(1).trimmed().toLower();
        sectionOf.append(section);
        if (!m.hasMatch() && looksLikePackageLine(text) && !withPackages.contains(section))
            withPackages.append(section);
    }
    // value(0) gives an empty name when no section has package lines. That is also the name of the
    // lines above the first header, but then no line passes the package test below, so the result
    // has no package lines.
    const QString listSection = withPackages.contains(QStringLiteral("editor.editorengine"))
        ? QStringLiteral("editor.editorengine")
        : withPackages.value(0);
    ListLines result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].second.isEmpty())
            result.lineEnds.insert(lines[i].second);
        if (sectionOf[i] == listSection && looksLikePackageLine(lines[i].first)) {
            if (result.firstPackageLine < 0)
                result.firstPackageLine = i;
            result.packageTexts.append(lines[i].first);
        } else {
            result.kept.append(lines[i]);
        }
    }
    return result;
}

} // namespace

class TestEditPackages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // A path and no more: init() does not create the file. The tests for a missing INI rely on
    // that.
    QString m_ini;

    // Writes without a backup and without a digest. The file stays in place afterwards, so a test
    // can also read the names back from it.
    QByteArray rewrite(const QByteArray &before, const QStringList &names)
    {
        writeBytes(m_ini, before);
        WriteEditPackages(m_ini, names, false);
        return readBytes(m_ini);
    }

private Q_SLOTS:
    // Runs before each test and each data row, and replacing the folder drops the INI and the
    // backup of the previous one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ini = m_dir->filePath(QStringLiteral("UT2004.ini"));
    }

    void read_takesOnlyPackageLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("in path excluded") << QByteArray(
            "[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=Engine\nEditPackagesInPath=..\\Mods\n")
                                          << QStringList { "Core", "Engine" };
        QTest::newRow("out path excluded") << QByteArray("EditPackagesOutPath=..\\..\\UDKGame\\Script\nEditPackages=UDKBase\n")
                                           << QStringList { "UDKBase" };
        // Five of the six lines only resemble the key: other letter case, two kinds of comment, a
        // leading "+" and a longer key. Core alone is left.
        QTest::newRow("letter case, comments and UE3 forms excluded") << QByteArray(
            "editpackages=Foo\n;EditPackages=IpDrv\n//EditPackages=Old\n+EditPackages=Ue3\n"
            "ModEditPackages=MyMod\nEditPackages=Core\n") << QStringList { "Core" };
        // A name is what follows the "=", untouched: the blank at the end of "My Mod " belongs to
        // it, and two names that differ in letter case are two entries.
        QTest::newRow("names unchanged, blanks kept")
            << QByteArray("EditPackages=My Mod \nEditPackages=lumpysRPG\nEditPackages=LumpysRPG\n")
            << QStringList { "My Mod ", "lumpysRPG", "LumpysRPG" };
        // Deliberate: hand-edited INIs put blanks before and after the key; the line still counts.
        QTest::newRow("blanks around the key")
            << QByteArray("  EditPackages =Core\n\tEditPackages\t=Engine\n") << QStringList { "Core", "Engine" };
        // The list is the compiler's section; the editor's own list is another setting.
        QTest::newRow("two sections: the compiler's")
            << QByteArray("[UnrealEd.UnrealEdEngine]\nEditPackages=UnrealEd\n[Editor.EditorEngine]\nEditPackages=Core\n"
                          "[editor.editorengine]\nEditPackages=Engine\n")
            << QStringList { "Core", "Engine" };
        // The fallback takes one section, not a union: [Third] lists a package as well but comes
        // later.
        QTest::newRow("no compiler's section: the first that lists packages")
            << QByteArray("[Other]\nX=1\n[UnrealEd.UnrealEdEngine]\nEditPackages=UnrealEd\n[Third]\nEditPackages=Third\n")
            << QStringList { "UnrealEd" };
        // Package lines above the first header count as a section too, and here they come first.
        QTest::newRow("lines before any section")
            << QByteArray("EditPackages=Core\nEditPackages=Engine\n[UnrealEd.UnrealEdEngine]\nEditPackages=UnrealEd\n")
            << QStringList { "Core", "Engine" };
        QTest::newRow("no package line") << QByteArray("[Engine.Engine]\nGameEngine=Engine.GameEngine\n") << QStringList {};
    }

    void read_takesOnlyPackageLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        writeBytes(m_ini, content);
        QCOMPARE(readEditPackageNames(m_ini), names);
    }

    void read_replacesListUnticked()
    {
        writeBytes(m_ini, "EditPackages=Core\r\nEditPackages=Engine\r\n");
        // The list starts with two ticked entries, so the test shows that old names are dropped
        // and that no tick carries over to the new ones.
        PackageListModel list;
        list.append(QStringLiteral("Old"), true);
        list.append(QStringLiteral("Older"), true);
        ReadEditPackages(m_ini, list);
        QCOMPARE(list.names(), (QStringList { "Core", "Engine" }));
        QCOMPARE(list.checkedCount(), 0);
    }

    // init() leaves m_ini without a file, so the read has to throw instead of returning an empty
    // list.
    void read_missingFileThrows() { QVERIFY_THROWS_EXCEPTION(FileError, readEditPackageNames(m_ini)); }

    void write_replacesListWhereFirstPackageLineStood()
    {
        // The nine lines at 0 to 8 put the package lines at 9, 10 and 11. Three lines go and two
        // take their place, while CutdownPackages, whose key merely ends alike, has to stay behind
        // them.
        QList<QByteArray> lines;
        for (int i = 0; i < 9; ++i)
            lines.append("Line" + QByteArray::number(i) + "=x");
        lines[0] = "[Editor.EditorEngine]";
        lines << "EditPackages=Core"
              << "EditPackages=Engine"
              << "EditPackages=Fire"
              << "CutdownPackages=Core"
              << "Tail=1";
        const QByteArray after = rewrite(joinCrLf(lines), { "Core", "MyMod" });

        QList<QByteArray> expected = lines;
        expected.remove(9, 3);
        expected.insert(9, "EditPackages=Core");
        expected.insert(10, "EditPackages=MyMod");
        QCOMPARE(after, joinCrLf(expected));
    }

    // Control bytes, 8-bit letters and look-alike keys must come back as they were.
    void write_keepsEveryOtherLineByteForByte()
    {
        // The literals are split after "\x1b" and "\x01" because a hex escape takes as many hex
        // digits as follow, and the D and F next to them would be read as part of it.
        const QByteArray before = "[Default\x1b"
                                  "DM MaplistRecord]\n"
                                  "ServerName=\"\x1b d\x01"
                                  "F\xe9te\"\n"
                                  "[Editor.EditorEngine]\n"
                                  "editpackages=Foo\n"
                                  "EditPackagesInPath=..\\Mods\n"
                                  "EditPackages=Core\n"
                                  "EditPackagesOutPath=..\\..\\UDKGame\\Script\n"
                                  "EditPackages=Engine\n"
                                  "ParticleSafeMode=0\t//normal\n"
                                  "Last=no newline";
        // Three names meet two package lines: Engine takes the line of Core, Core takes the line
        // of Engine, and MyMod follows directly after the last one.
        const QByteArray after = rewrite(before, { "Engine", "Core", "MyMod" });
        // The names fill the package lines where they stand; the line between them stays.
        const QByteArray expected = "[Default\x1b"
                                    "DM MaplistRecord]\n"
                                    "ServerName=\"\x1b d\x01"
                                    "F\xe9te\"\n"
                                    "[Editor.EditorEngine]\n"
                                    "editpackages=Foo\n"
                                    "EditPackagesInPath=..\\Mods\n"
                                    "EditPackages=Engine\n"
                                    "EditPackagesOutPath=..\\..\\UDKGame\\Script\n"
                                    "EditPackages=Core\n"
                                    "EditPackages=MyMod\n"
                                    "ParticleSafeMode=0\t//normal\n"
                                    "Last=no newline";
        QCOMPARE(after, expected);
    }

    // The editor's own list in another section is neither read nor written.
    void write_otherSectionsListsStayAsTheyAre()
    {
        // Core is listed in both sections, so a writer that searched the whole file for the name
        // would show up here.
        const QByteArray before = "[Editor.EditorEngine]\r\nA=1\r\nEditPackages=Core\r\nB=2\r\n"
                                  "[UnrealEd.UnrealEdEngine]\r\nEditPackages=Core\r\nEditPackages=UnrealEd\r\nC=3\r\n";
        writeBytes(m_ini, before);
        const EditPackagesList list = readEditPackages(m_ini);
        QCOMPARE(list.names, QStringList { "Core" });
        QCOMPARE(list.section, QStringLiteral("Editor.EditorEngine"));
        // The other section is reported by name, although its packages are not part of the list.
        QCOMPARE(list.otherSections, QStringList { "UnrealEd.UnrealEdEngine" });

        QCOMPARE(rewrite(before, { "Core", "MyMod" }),
            QByteArray("[Editor.EditorEngine]\r\nA=1\r\nEditPackages=Core\r\nEditPackages=MyMod\r\nB=2\r\n"
                       "[UnrealEd.UnrealEdEngine]\r\nEditPackages=Core\r\nEditPackages=UnrealEd\r\nC=3\r\n"));
        // An empty list removes the lines of the compiler's section and must not move on to the
        // package lines of the other one.
        QCOMPARE(rewrite(before, {}),
            QByteArray("[Editor.EditorEngine]\r\nA=1\r\nB=2\r\n"
                       "[UnrealEd.UnrealEdEngine]\r\nEditPackages=Core\r\nEditPackages=UnrealEd\r\nC=3\r\n"));
    }

    // Comments, keys and blank lines between package lines keep their places; names
    // fill the package lines in order, extra ones follow the last, leftovers go.
    void write_namesFillThePackageLinesInPlace_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "[Editor.EditorEngine]\n";
        // Core, Engine and Fire find their names already in place, and MyMod goes after the last
        // package line, still ahead of [Next].
        QTest::newRow("one added") << QStringList { "Core", "Engine", "Fire", "MyMod" }
                                   << head
                + "EditPackages=Core\n;EditPackages=IpDrv\nEditPackages=Engine\n\nCacheSizeMegs=32\n"
                  "EditPackages=Fire\nEditPackages=MyMod\n[Next]\nX=1\n";
        // The names move up: Engine goes to the line of Core, Fire to the line of Engine, and the
        // line where Fire stood is removed. The comment line therefore ends up between other names
        // than before.
        QTest::newRow("first removed") << QStringList { "Engine",
            "Fire" } << head + "EditPackages=Engine\n;EditPackages=IpDrv\nEditPackages=Fire\n\nCacheSizeMegs=32\n[Next]\nX=1\n";
        // The package lines keep their positions and swap contents, so the blank line and
        // CacheSizeMegs still stand before the last of the three.
        QTest::newRow("last moved first") << QStringList { "Fire", "Core", "Engine" }
                                          << head
                + "EditPackages=Fire\n;EditPackages=IpDrv\nEditPackages=Core\n\nCacheSizeMegs=32\n"
                  "EditPackages=Engine\n[Next]\nX=1\n";
        // The commented-out entry is no package line and outlives the list.
        QTest::newRow("all removed") << QStringList {} << head + ";EditPackages=IpDrv\n\nCacheSizeMegs=32\n[Next]\nX=1\n";
    }

    void write_namesFillThePackageLinesInPlace()
    {
        QFETCH(QStringList, names);
        QFETCH(QByteArray, expected);
        const QByteArray before = "[Editor.EditorEngine]\nEditPackages=Core\n;EditPackages=IpDrv\nEditPackages=Engine\n\n"
                                  "CacheSizeMegs=32\nEditPackages=Fire\n[Next]\nX=1\n";
        QCOMPARE(rewrite(before, names), expected);
        // Reading back must give the names that were written, the empty list included.
        QCOMPARE(readEditPackageNames(m_ini), names);
    }

    // Every line keeps its own line end, a last line without one included; a new line
    // takes the file's line end. A package line whose name stays keeps its bytes.
    void write_keepsTheFilesLineEnds_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("LF") << QByteArray("[Editor.EditorEngine]\nEditPackages=Core\nX=1\n") << QStringList { "Core", "MyMod" }
                            << QByteArray("[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=MyMod\nX=1\n");
        QTest::newRow("CR LF") << QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\nX=1\r\n") << QStringList { "MyMod" }
                               << QByteArray("[Editor.EditorEngine]\r\nEditPackages=MyMod\r\nX=1\r\n");
        QTest::newRow("CR") << QByteArray("[Editor.EditorEngine]\rEditPackages=Core\rX=1\r") << QStringList { "Core", "MyMod" }
                            << QByteArray("[Editor.EditorEngine]\rEditPackages=Core\rEditPackages=MyMod\rX=1\r");
        // The new line becomes the last one and takes over the missing line end, while Core, now
        // followed by a line, gets an LF.
        QTest::newRow("LF, last line a package line without one")
            << QByteArray("X=1\nEditPackages=Core") << QStringList { "Core", "MyMod" }
            << QByteArray("X=1\nEditPackages=Core\nEditPackages=MyMod");
        // Removing the last line does not touch the one before it, so Core keeps its own LF and
        // the file now ends with a line end.
        QTest::newRow("LF, last package line removed") << QByteArray("X=1\nEditPackages=Core\nEditPackages=Old")
                                                       << QStringList { "Core" } << QByteArray("X=1\nEditPackages=Core\n");
        // X=1 had no line end and has to get one first, or the new line would be joined to it.
        QTest::newRow("LF, no package line yet") << QByteArray("[Editor.EditorEngine]\nX=1") << QStringList { "Core" }
                                                 << QByteArray("[Editor.EditorEngine]\nX=1\nEditPackages=Core\n");
        // Mixed line ends: each line keeps its own; a new line takes the most common.
        QTest::newRow("mixed") << QByteArray("A=1\r\nEditPackages=Core\nB=2\r\nEditPackages=Old\rC=3")
                               << QStringList { "Core", "New", "MyMod" }
                               << QByteArray("A=1\r\nEditPackages=Core\nB=2\r\nEditPackages=New\rEditPackages=MyMod\r\nC=3");
        // The blank line before an added section after a lone CR: a CR too, or an LF would
        // join that CR into one CR LF and the blank line would be gone.
        QTest::newRow("lone CR at the end, no package line") << QByteArray(
            "[A]\nX=1\r") << QStringList { "Core" } << QByteArray("[A]\nX=1\r\r[Editor.EditorEngine]\nEditPackages=Core\n");
        // After a lone CR a blank line ending in LF would join it into one CR LF: the CR
        // before it becomes a CR LF, and the blank line stays.
        QTest::newRow("lone CR before a blank LF line, name added")
            << QByteArray("EditPackages=Core\n\nX=1\r\r\r") << QStringList { "Core", "MyMod" }
            << QByteArray("EditPackages=Core\nEditPackages=MyMod\r\n\nX=1\r\r\r");
        // CR is the most common line end here, three against two LF, so the new line would take a
        // CR. The blank line's LF follows it directly, which is why it gets CR LF instead.
        QTest::newRow("lone CR before a blank LF line, no package line yet")
            << QByteArray("[Editor.EditorEngine]\rX=1\n\n\r\r") << QStringList { "Core" }
            << QByteArray("[Editor.EditorEngine]\rX=1\nEditPackages=Core\r\n\n\r\r");
        // Removing Old takes its LF away too and brings the CR of Core right before the blank
        // line's LF, so that CR has to grow into CR LF.
        QTest::newRow("lone CR before a blank LF line, name removed")
            << QByteArray("A\rEditPackages=Core\rEditPackages=Old\n\nB\r") << QStringList { "Core" }
            << QByteArray("A\rEditPackages=Core\r\n\nB\r");
        // The name is passed as " Core", blank included, because that is what reading the line
        // gives. It equals the old name, so the line keeps the blanks around its key, while the
        // second line is rewritten for Fire.
        QTest::newRow("unchanged name keeps its blanks")
            << QByteArray("  EditPackages = Core\nEditPackages=Engine\n") << QStringList { " Core", "Fire" }
            << QByteArray("  EditPackages = Core\nEditPackages=Fire\n");
    }

    void write_keepsTheFilesLineEnds()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, expected);
        QCOMPARE(rewrite(before, names), expected);
    }

    // A write goes only over the bytes the list was read from: a change made since, by
    // another program or the user's editor, is not lost.
    void write_refusesWhenTheFileChangedSinceItWasRead()
    {
        writeBytes(m_ini, "EditPackages=Core\n");
        // The digest stands for the bytes that were read, and passing it to the write ties the
        // write to that state of the file.
        const QByteArray digest = readEditPackages(m_ini).digest;
        writeBytes(m_ini, "EditPackages=Core\nEditPackages=PostBox\n");
        try {
            // A backup is asked for here on purpose: the check below that none exists shows that
            // the refusal comes before the backup is made.
            WriteEditPackages(m_ini, { "Core", "MyMod" }, true, digest);
            QFAIL("a changed file was written over");
        } catch (const IniChangedError &e) {
            QCOMPARE(e.path(), m_ini);
            QVERIFY(e.message().contains(m_ini));
        }
        QCOMPARE(readBytes(m_ini), QByteArray("EditPackages=Core\nEditPackages=PostBox\n"));
        QVERIFY(!QFile::exists(m_ini + QStringLiteral(".backup")));

        // The digest a write returns is that of the file now: the next write goes through.
        const QByteArray next = WriteEditPackages(m_ini, { "Core", "PostBox", "MyMod" }, false, readEditPackages(m_ini).digest);
        QCOMPARE(next, readEditPackages(m_ini).digest);
        // The digest returned by the previous write is enough here; the file need not be read
        // again between two writes.
        const QByteArray last = WriteEditPackages(m_ini, { "Core" }, false, next);
        QCOMPARE(last, readEditPackages(m_ini).digest);
        QCOMPARE(readBytes(m_ini), QByteArray("EditPackages=Core\n"));
    }

    void write_emptyListRemovesPackageLines()
    {
        const QByteArray after = rewrite("[Editor.EditorEngine]\r\nEditPackages=Core\r\nX=1\r\n", {});
        QCOMPARE(after, QByteArray("[Editor.EditorEngine]\r\nX=1\r\n"));
    }

    void write_keepsEncodingAndMark_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("UTF-16LE") << QStringLiteral("UTF-16LE") << QByteArray("\xff\xfe");
        QTest::newRow("UTF-16BE") << QStringLiteral("UTF-16BE") << QByteArray("\xfe\xff");
        QTest::newRow("UTF-8 with mark") << QStringLiteral("UTF-8") << QByteArray("\xef\xbb\xbf");
    }

    void write_keepsEncodingAndMark()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, mark);
        // This encoder writes no byte order mark by default, so the tests put the mark in front
        // themselves.
        QStringEncoder encoder(qPrintable(encoding));
        auto enc = [&](const QString &s) { return QByteArray(encoder.encode(s)); };

        // The text holds an accented letter and two characters outside Latin-1, which a detour
        // through an 8-bit encoding would destroy.
        const QString text = QStringLiteral("[Editor.EditorEngine]\r\nTitle=Caf\u00e9 \u65e5\u672c\r\n"
                                            "EditPackages=Core\r\nEditPackages=Engine\r\n");
        const QByteArray after = rewrite(mark + enc(text), { "Engine", "Mod\u00e9" });
        const QString expected = QStringLiteral("[Editor.EditorEngine]\r\nTitle=Caf\u00e9 \u65e5\u672c\r\n"
                                                "EditPackages=Engine\r\nEditPackages=Mod\u00e9\r\n");
        QCOMPARE(after, mark + enc(expected));
        QCOMPARE(readEditPackageNames(m_ini), (QStringList { "Engine", "Mod\u00e9" }));
    }

    // Package lines apart from each other in files of every encoding, names outside
    // ASCII among them: the names fill the lines where they stand.
    void write_scatteredLines_filledInPlace_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QStringList>("names");
        const QStringList ascii { "Engine", "Core", "MyMod" };
        const QStringList accented { "Engine", "Core", "Mod\u00e9" };
        QTest::newRow("UTF-16LE") << QStringLiteral("UTF-16LE") << QByteArray("\xff\xfe") << ascii;
        QTest::newRow("UTF-16BE") << QStringLiteral("UTF-16BE") << QByteArray("\xfe\xff") << ascii;
        // The file itself is plain ASCII without a mark, so the encoding shows only in the name
        // added: its accented letter has to be written as one Latin-1 byte and not as two bytes of
        // UTF-8.
        QTest::newRow("8-bit, a name outside ASCII") << QStringLiteral("ISO-8859-1") << QByteArray() << accented;
        QTest::newRow("UTF-8 with mark, a name outside ASCII")
            << QStringLiteral("UTF-8") << QByteArray("\xef\xbb\xbf") << accented;
    }

    void write_scatteredLines_filledInPlace()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, mark);
        QFETCH(QStringList, names);
        QStringEncoder encoder(qPrintable(encoding));
        auto enc = [&](const QString &s) { return QByteArray(encoder.encode(s)); };

        const QString before = QStringLiteral("[Editor.EditorEngine]\r\nA=1\r\nEditPackages=Core\r\nB=2\r\n"
                                              "EditPackages=Engine\r\nC=3\r\n[UnrealEd.UnrealEdEngine]\r\n"
                                              "EditPackages=UnrealEd\r\nD=4\r\n");
        // Three names go to two lines that have B=2 between them, so the third follows the second
        // before C=3. The list in [UnrealEd.UnrealEdEngine] stays as it is.
        const QString expected = QStringLiteral("[Editor.EditorEngine]\r\nA=1\r\nEditPackages=%1\r\nB=2\r\n"
                                                "EditPackages=%2\r\nEditPackages=%3\r\nC=3\r\n[UnrealEd.UnrealEdEngine]\r\n"
                                                "EditPackages=UnrealEd\r\nD=4\r\n")
                                     .arg(names[0], names[1], names[2]);
        QCOMPARE(rewrite(mark + enc(before), names), mark + enc(expected));
        // The accented name has to survive the way back too, which would fail if writing and
        // reading disagreed about the encoding.
        QCOMPARE(readEditPackageNames(m_ini), names);
    }

    void write_withoutPackageLines_endsEditorSection()
    {
        // The section is found despite its lower-case header, and EditPackages2 in [Other] must
        // not be taken for a package line.
        const QByteArray before = "[Engine.Engine]\r\nX=1\r\n[editor.editorengine]\r\nCacheSizeMegs=32\r\n\r\n\r\n"
                                  "[Other]\r\nEditPackages2=No\r\n";
        // New lines go after the last line with text in the section, so the two blank lines still
        // separate it from [Other].
        const QByteArray after = rewrite(before, { "Core", "MyMod" });
        QCOMPARE(after,
            QByteArray("[Engine.Engine]\r\nX=1\r\n[editor.editorengine]\r\nCacheSizeMegs=32\r\n"
                       "EditPackages=Core\r\nEditPackages=MyMod\r\n\r\n\r\n[Other]\r\nEditPackages2=No\r\n"));
    }

    void write_withoutPackageLines_emptyEditorSection()
    {
        // With nothing inside the section the line goes directly below its header.
        const QByteArray after = rewrite("[Editor.EditorEngine]\r\n[Other]\r\n", { "Core" });
        QCOMPARE(after, QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\n[Other]\r\n"));
    }

    void write_withoutEditorSection_addsOneAtTheEnd()
    {
        // The added section is set off by one blank line, which an empty file does not need. With
        // no line end to copy from, the empty file gets CR LF.
        QCOMPARE(rewrite("[Engine.Engine]\r\nX=1\r\n", { "Core" }),
            QByteArray("[Engine.Engine]\r\nX=1\r\n\r\n[Editor.EditorEngine]\r\nEditPackages=Core\r\n"));
        QCOMPARE(rewrite("", { "Core" }), QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\n"));
        // Nothing to write: no empty section is added.
        QCOMPARE(rewrite("[Engine.Engine]\r\nX=1\r\n", {}), QByteArray("[Engine.Engine]\r\nX=1\r\n"));
    }

    void write_backupHoldsTheOldBytes()
    {
        const QString backupPath = m_ini + QStringLiteral(".backup");
        const QByteArray before = "[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=Engine\n";
        writeBytes(m_ini, before);
        // The old backup is longer than the new one on purpose: writing over it without cutting it
        // off would leave its tail behind.
        writeBytes(backupPath, "an older backup that is longer than the file itself\n");

        WriteEditPackages(m_ini, { "Core" }, true);
        QCOMPARE(readBytes(backupPath), before);
        QCOMPARE(readBytes(m_ini), QByteArray("[Editor.EditorEngine]\nEditPackages=Core\n"));

        // The next write replaces the backup by the state just before it.
        WriteEditPackages(m_ini, { "Engine" }, true);
        QCOMPARE(readBytes(backupPath), QByteArray("[Editor.EditorEngine]\nEditPackages=Core\n"));
    }

    void write_noBackupLeavesBackupAlone()
    {
        const QString backupPath = m_ini + QStringLiteral(".backup");
        writeBytes(m_ini, "EditPackages=Core\r\n");
        WriteEditPackages(m_ini, { "Engine" }, false);
        QVERIFY(!QFile::exists(backupPath));

        // An existing backup must neither be replaced nor deleted by a write that asks for none.
        writeBytes(backupPath, "kept");
        WriteEditPackages(m_ini, { "Core" }, false);
        QCOMPARE(readBytes(backupPath), QByteArray("kept"));
    }

    void write_missingIniThrowsAndTouchesNothing()
    {
        const QString backupPath = m_ini + QStringLiteral(".backup");
        writeBytes(backupPath, "old backup");
        // A backup is requested, yet the older one has to survive: the missing INI must be noticed
        // before the backup is touched, and no new INI may appear in its place.
        QVERIFY_THROWS_EXCEPTION(FileError, WriteEditPackages(m_ini, { "Core" }, true));
        QVERIFY(!QFile::exists(m_ini));
        QCOMPARE(readBytes(backupPath), QByteArray("old backup"));
    }

    void write_unwritableFolderThrowsAndKeepsFile()
    {
        // Root may write to a folder whatever its permission bits say, so the failure this test
        // needs would not happen.
        if (::geteuid() == 0)
            QSKIP("running as root: folder permissions are not enforced");
        const QByteArray before = "EditPackages=Core\r\n";
        writeBytes(m_ini, before);
        // The folder loses its write permission while the INI keeps its own. The write fails all
        // the same, because it has to create a file in the folder and does not simply overwrite
        // the old one.
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // A flag records the exception so that the checks after the try block run once the folder
        // is writable again.
        bool threw = false;
        try {
            WriteEditPackages(m_ini, { "Engine" }, false);
        } catch (const FileError &e) {
            threw = true;
            QVERIFY2(e.message().startsWith(QStringLiteral("Unable to write to")), qPrintable(e.message()));
        }
        // Without write permission on the folder its files could not be deleted, and the temporary
        // folder would be left behind.
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(threw);
        QCOMPARE(readBytes(m_ini), before);
    }

    // Real game INIs written by others, each with the actions a user takes: only the
    // package lines of the list's section change; every other line keeps its bytes, its
    // place and its line end, the editor's own list in another section included.
    void write_realWorldInis_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("action");
        const QString dir = TestSupport::realWorldDir();
        const QFileInfoList files = dir.isEmpty()
            ? QFileInfoList()
            : QDir(dir + QStringLiteral("/ini")).entryInfoList({ "*.ini" }, QDir::Files, QDir::Name);
        for (const QFileInfo &fi : files) {
            // Each file gets a row for each action, so a failure names both, and init() gives
            // every row its own copy.
            for (const char *action : { "add", "remove", "move", "fix order" })
                QTest::newRow(qPrintable(fi.fileName() + u' ' + QLatin1String(action)))
                    << fi.absoluteFilePath() << QString::fromLatin1(action);
        }
        // QFETCH needs a row to read from. The empty one lets the test body start and reach its
        // own checks for the samples.
        if (files.isEmpty())
            QTest::newRow("no real INIs") << QString() << QString();
    }

    void write_realWorldInis()
    {
        QFETCH(QString, source);
        QFETCH(QString, action);
        KELVO_REQUIRE_REALWORLD(QStringLiteral("ini"));
        QVERIFY2(!source.isEmpty(), "the folder of real samples holds no INI");
        const QByteArray original = readBytes(source);
        QVERIFY(!original.isEmpty());
        // The actions run on a copy in the temporary folder, so the sample itself is not changed.
        writeBytes(m_ini, original);

        const QStringList oldNames = readEditPackageNames(m_ini);
        QStringList names = oldNames;
        if (action == QLatin1String("add")) {
            // Adding is the one action that also works on an INI without packages; the others need
            // at least one name and are skipped below.
            names.append(QStringLiteral("KelvoTestPkg"));
        } else if (oldNames.isEmpty()) {
            QSKIP("no package list to change");
        } else if (action == QLatin1String("remove")) {
            names.removeFirst();
        } else if (action == QLatin1String("move")) {
            names.move(names.size() - 1, 0);
        } else {
            std::reverse(names.begin(), names.end());
        }
        if (action == QLatin1String("fix order")) {
            // This action reaches the file through writeOrderFix() instead of WriteEditPackages(),
            // with a fresh digest and a backup, and has to meet the same checks as the others.
            OrderFix fix;
            fix.order = names;
            writeOrderFix(m_ini, fix, true, readEditPackages(m_ini).digest);
        } else {
            WriteEditPackages(m_ini, names, true);
        }
        const QByteArray after = readBytes(m_ini);
        QCOMPARE(readBytes(m_ini + QStringLiteral(".backup")), original);
        // This check depends on the reader under test, which is why the lines are compared again
        // below with listLines().
        QCOMPARE(readEditPackageNames(m_ini), names);

        const ListLines before = listLines(original), now = listLines(after);
        QCOMPARE(now.packageTexts.size(), names.size());
        // listLines() works on bytes, so the names are turned back into Latin-1 before they are
        // compared with the text after the "=".
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(now.packageTexts[i].mid(now.packageTexts[i].indexOf('=') + 1), names[i].toLatin1());
        if (!oldNames.isEmpty()) {
            // kept holds text and line end of each line outside the list, so one comparison covers
            // content, order and line ends.
            QCOMPARE(now.kept, before.kept);
            QCOMPARE(now.firstPackageLine, before.firstPackageLine);
        } else {
            // Without package lines the list may have brought its own section along.
            QCOMPARE(now.kept.mid(0, before.kept.size()), before.kept);
            // Any package lines are counted apart, so if a section was added at the end, its
            // header is the last of the kept lines.
            if (now.kept.size() > before.kept.size())
                QCOMPARE(now.kept.last().first, QByteArray("[Editor.EditorEngine]"));
        }
        // Added lines must use a line end that the file already has, and no kind of line end may
        // disappear.
        QCOMPARE(now.lineEnds, before.lineEnds);
        // A plain count over the whole file, in every section, for keys that resemble the package
        // key and could be caught by a looser match.
        for (const char *key : { "EditPackagesOutPath", "EditPackagesInPath", "ModEditPackages", "editpackages=" })
            QCOMPARE(after.count(key), original.count(key));
    }

    // The same real INI turned into UTF-16LE with a mark stays UTF-16LE with the mark.
    void write_realWorldIniAsUtf16()
    {
        KELVO_REQUIRE_REALWORLD(QStringLiteral("ini/ut2004_lumpys_UT2004.ini"));
        const QString source = TestSupport::realWorldDir() + QStringLiteral("/ini/ut2004_lumpys_UT2004.ini");
        // Line ends are made CR LF first, and Latin-1 then maps each byte to one character, so no
        // byte of the sample can fail to decode.
        const QString text = QStringDecoder(QStringDecoder::Latin1).decode(withCrLf(readBytes(source)));
        QStringEncoder toUtf16(QStringEncoder::Utf16LE);
        writeBytes(m_ini, "\xff\xfe" + QByteArray(toUtf16.encode(text)));

        // The expected names are gathered without regard to sections, so this holds for a sample
        // whose package lines all belong to the list's section.
        QStringList names;
        for (const QString &l : LineFile::splitLines(text)) {
            if (looksLikePackageLine(l))
                names.append(l.mid(l.indexOf(u'=') + 1));
        }
        QCOMPARE(readEditPackageNames(m_ini), names);
        // An empty list would make the test pointless, and removeFirst() needs at least one name.
        QVERIFY(!names.isEmpty());
        names.removeFirst();
        WriteEditPackages(m_ini, names, false);

        const QByteArray after = readBytes(m_ini);
        QVERIFY(after.startsWith("\xff\xfe"));
        const LineFile file = LineFile::read(m_ini);
        QCOMPARE(file.encoding, LineFile::Encoding::Utf16LE);
        QCOMPARE(readEditPackageNames(m_ini), names);
        // The other lines are compared as text, without line ends, because both sides come from
        // splitting into lines.
        QStringList others, expectedOthers;
        for (const QString &l : LineFile::splitLines(text))
            if (!looksLikePackageLine(l))
                expectedOthers.append(l);
        for (const QString &l : file.lines)
            if (!looksLikePackageLine(l))
                others.append(l);
        QCOMPARE(others, expectedOthers);
    }
};

QTEST_GUILESS_MAIN(TestEditPackages)
#include "tst_editpackages.moc"
