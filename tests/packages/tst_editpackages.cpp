#include "core/FileError.h"
#include "core/LineFile.h"
#include "core/PackageListModel.h"
#include "packages/EditPackages.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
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
    static const QRegularExpression re(QStringLiteral("^[ \\t]*EditPackages[ \\t]*="));
    return re.match(line).hasMatch();
}

bool looksLikePackageLine(const QByteArray &line)
{
    return looksLikePackageLine(QString::fromLatin1(line));
}

QList<QByteArray> crLfLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return lines;
}

QByteArray joinCrLf(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

class TestEditPackages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;

    QByteArray rewrite(const QByteArray &before, const QStringList &names)
    {
        writeBytes(m_ini, before);
        WriteEditPackages(m_ini, names, false);
        return readBytes(m_ini);
    }

private Q_SLOTS:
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

        QTest::newRow("in path excluded")
            << QByteArray("[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=Engine\nEditPackagesInPath=..\\Mods\n")
            << QStringList{"Core", "Engine"};
        QTest::newRow("out path excluded")
            << QByteArray("EditPackagesOutPath=..\\..\\UDKGame\\Script\nEditPackages=UDKBase\n")
            << QStringList{"UDKBase"};
        QTest::newRow("letter case, comments and UE3 forms excluded")
            << QByteArray("editpackages=Foo\n;EditPackages=IpDrv\n//EditPackages=Old\n+EditPackages=Ue3\n"
                          "ModEditPackages=MyMod\nEditPackages=Core\n")
            << QStringList{"Core"};
        QTest::newRow("names unchanged, blanks kept")
            << QByteArray("EditPackages=My Mod \nEditPackages=lumpysRPG\nEditPackages=LumpysRPG\n")
            << QStringList{"My Mod ", "lumpysRPG", "LumpysRPG"};
        // Deliberate: hand-edited INIs put blanks before and after the key; the line still counts.
        QTest::newRow("blanks around the key")
            << QByteArray("  EditPackages =Core\n\tEditPackages\t=Engine\n")
            << QStringList{"Core", "Engine"};
        QTest::newRow("two sections, file order")
            << QByteArray("[Editor.EditorEngine]\nEditPackages=Core\n[UnrealEd.UnrealEdEngine]\nEditPackages=UnrealEd\n")
            << QStringList{"Core", "UnrealEd"};
        QTest::newRow("no package line") << QByteArray("[Engine.Engine]\nGameEngine=Engine.GameEngine\n")
                                         << QStringList{};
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
        PackageListModel list;
        list.append(QStringLiteral("Old"), true);
        list.append(QStringLiteral("Older"), true);
        ReadEditPackages(m_ini, list);
        QCOMPARE(list.names(), (QStringList{"Core", "Engine"}));
        QCOMPARE(list.checkedCount(), 0);
    }

    void read_missingFileThrows()
    {
        QVERIFY_THROWS_EXCEPTION(FileError, readEditPackageNames(m_ini));
    }

    void write_replacesListWhereFirstPackageLineStood()
    {
        QList<QByteArray> lines;
        for (int i = 0; i < 9; ++i)
            lines.append("Line" + QByteArray::number(i) + "=x");
        lines[0] = "[Editor.EditorEngine]";
        lines << "EditPackages=Core" << "EditPackages=Engine" << "EditPackages=Fire" << "CutdownPackages=Core"
              << "Tail=1";
        const QByteArray after = rewrite(joinCrLf(lines), {"Core", "MyMod"});

        QList<QByteArray> expected = lines;
        expected.remove(9, 3);
        expected.insert(9, "EditPackages=Core");
        expected.insert(10, "EditPackages=MyMod");
        QCOMPARE(after, joinCrLf(expected));
    }

    // Control bytes, 8-bit letters and look-alike keys must come back as they were.
    void write_keepsEveryOtherLineByteForByte()
    {
        const QByteArray before = "[Default\x1b" "DM MaplistRecord]\n"
                                  "ServerName=\"\x1b d\x01" "F\xe9te\"\n"
                                  "[Editor.EditorEngine]\n"
                                  "editpackages=Foo\n"
                                  "EditPackagesInPath=..\\Mods\n"
                                  "EditPackages=Core\n"
                                  "EditPackagesOutPath=..\\..\\UDKGame\\Script\n"
                                  "EditPackages=Engine\n"
                                  "ParticleSafeMode=0\t//normal\n"
                                  "Last=no newline";
        const QByteArray after = rewrite(before, {"Engine", "Core", "MyMod"});
        const QByteArray expected = "[Default\x1b" "DM MaplistRecord]\r\n"
                                    "ServerName=\"\x1b d\x01" "F\xe9te\"\r\n"
                                    "[Editor.EditorEngine]\r\n"
                                    "editpackages=Foo\r\n"
                                    "EditPackagesInPath=..\\Mods\r\n"
                                    "EditPackages=Engine\r\n"
                                    "EditPackages=Core\r\n"
                                    "EditPackages=MyMod\r\n"
                                    "EditPackagesOutPath=..\\..\\UDKGame\\Script\r\n"
                                    "ParticleSafeMode=0\t//normal\r\n"
                                    "Last=no newline\r\n";
        QCOMPARE(after, expected);
    }

    void write_packageLinesInTwoSections()
    {
        const QByteArray before = "[Editor.EditorEngine]\r\nA=1\r\nEditPackages=Core\r\nB=2\r\n"
                                  "[UnrealEd.UnrealEdEngine]\r\nEditPackages=UnrealEd\r\nC=3\r\n";
        const QByteArray after = rewrite(before, {"Core", "UnrealEd", "MyMod"});
        QCOMPARE(after, QByteArray("[Editor.EditorEngine]\r\nA=1\r\nEditPackages=Core\r\nEditPackages=UnrealEd\r\n"
                                   "EditPackages=MyMod\r\nB=2\r\n[UnrealEd.UnrealEdEngine]\r\nC=3\r\n"));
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
        QStringEncoder encoder(qPrintable(encoding));
        auto enc = [&](const QString &s) { return QByteArray(encoder.encode(s)); };

        const QString text = QStringLiteral("[Editor.EditorEngine]\r\nTitle=Caf\u00e9 \u65e5\u672c\r\n"
                                            "EditPackages=Core\r\nEditPackages=Engine\r\n");
        const QByteArray after = rewrite(mark + enc(text), {"Engine", "Mod\u00e9"});
        const QString expected = QStringLiteral("[Editor.EditorEngine]\r\nTitle=Caf\u00e9 \u65e5\u672c\r\n"
                                                "EditPackages=Engine\r\nEditPackages=Mod\u00e9\r\n");
        QCOMPARE(after, mark + enc(expected));
        QCOMPARE(readEditPackageNames(m_ini), (QStringList{"Engine", "Mod\u00e9"}));
    }

    // Files that are rewritten whole (UTF-16, or names outside ASCII) with package lines
    // apart from each other: the list goes where the first of them stood.
    void write_wholeRewrite_listWhereFirstOfScatteredLinesStood_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QStringList>("names");
        const QStringList ascii{"Engine", "Core", "MyMod"};
        const QStringList accented{"Engine", "Core", "Mod\u00e9"};
        QTest::newRow("UTF-16LE") << QStringLiteral("UTF-16LE") << QByteArray("\xff\xfe") << ascii;
        QTest::newRow("UTF-16BE") << QStringLiteral("UTF-16BE") << QByteArray("\xfe\xff") << ascii;
        QTest::newRow("8-bit, a name outside ASCII") << QStringLiteral("ISO-8859-1") << QByteArray() << accented;
        QTest::newRow("UTF-8 with mark, a name outside ASCII") << QStringLiteral("UTF-8") << QByteArray("\xef\xbb\xbf") << accented;
    }

    void write_wholeRewrite_listWhereFirstOfScatteredLinesStood()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, mark);
        QFETCH(QStringList, names);
        QStringEncoder encoder(qPrintable(encoding));
        auto enc = [&](const QString &s) { return QByteArray(encoder.encode(s)); };

        const QString before = QStringLiteral("[Editor.EditorEngine]\r\nA=1\r\nEditPackages=Core\r\nB=2\r\n"
                                              "EditPackages=Engine\r\nC=3\r\n[UnrealEd.UnrealEdEngine]\r\n"
                                              "EditPackages=UnrealEd\r\nD=4\r\n");
        QString expected = QStringLiteral("[Editor.EditorEngine]\r\nA=1\r\n");
        for (const QString &n : names)
            expected += QStringLiteral("EditPackages=") + n + QStringLiteral("\r\n");
        expected += QStringLiteral("B=2\r\nC=3\r\n[UnrealEd.UnrealEdEngine]\r\nD=4\r\n");
        QCOMPARE(rewrite(mark + enc(before), names), mark + enc(expected));
    }

    void write_withoutPackageLines_endsEditorSection()
    {
        const QByteArray before = "[Engine.Engine]\r\nX=1\r\n[editor.editorengine]\r\nCacheSizeMegs=32\r\n\r\n\r\n"
                                  "[Other]\r\nEditPackages2=No\r\n";
        const QByteArray after = rewrite(before, {"Core", "MyMod"});
        QCOMPARE(after, QByteArray("[Engine.Engine]\r\nX=1\r\n[editor.editorengine]\r\nCacheSizeMegs=32\r\n"
                                   "EditPackages=Core\r\nEditPackages=MyMod\r\n\r\n\r\n[Other]\r\nEditPackages2=No\r\n"));
    }

    void write_withoutPackageLines_emptyEditorSection()
    {
        const QByteArray after = rewrite("[Editor.EditorEngine]\r\n[Other]\r\n", {"Core"});
        QCOMPARE(after, QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\n[Other]\r\n"));
    }

    void write_withoutEditorSection_addsOneAtTheEnd()
    {
        QCOMPARE(rewrite("[Engine.Engine]\r\nX=1\r\n", {"Core"}),
                 QByteArray("[Engine.Engine]\r\nX=1\r\n\r\n[Editor.EditorEngine]\r\nEditPackages=Core\r\n"));
        QCOMPARE(rewrite("", {"Core"}), QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\n"));
        // Nothing to write: no empty section is added.
        QCOMPARE(rewrite("[Engine.Engine]\r\nX=1\r\n", {}), QByteArray("[Engine.Engine]\r\nX=1\r\n"));
    }

    void write_backupHoldsTheOldBytes()
    {
        const QString backupPath = m_ini + QStringLiteral(".backup");
        const QByteArray before = "[Editor.EditorEngine]\nEditPackages=Core\nEditPackages=Engine\n";
        writeBytes(m_ini, before);
        writeBytes(backupPath, "an older backup that is longer than the file itself\n");

        WriteEditPackages(m_ini, {"Core"}, true);
        QCOMPARE(readBytes(backupPath), before);
        QCOMPARE(readBytes(m_ini), QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\n"));

        // The next write replaces the backup by the state just before it.
        WriteEditPackages(m_ini, {"Engine"}, true);
        QCOMPARE(readBytes(backupPath), QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\n"));
    }

    void write_noBackupLeavesBackupAlone()
    {
        const QString backupPath = m_ini + QStringLiteral(".backup");
        writeBytes(m_ini, "EditPackages=Core\r\n");
        WriteEditPackages(m_ini, {"Engine"}, false);
        QVERIFY(!QFile::exists(backupPath));

        writeBytes(backupPath, "kept");
        WriteEditPackages(m_ini, {"Core"}, false);
        QCOMPARE(readBytes(backupPath), QByteArray("kept"));
    }

    void write_missingIniThrowsAndTouchesNothing()
    {
        const QString backupPath = m_ini + QStringLiteral(".backup");
        writeBytes(backupPath, "old backup");
        QVERIFY_THROWS_EXCEPTION(FileError, WriteEditPackages(m_ini, {"Core"}, true));
        QVERIFY(!QFile::exists(m_ini));
        QCOMPARE(readBytes(backupPath), QByteArray("old backup"));
    }

    void write_unwritableFolderThrowsAndKeepsFile()
    {
        if (::geteuid() == 0)
            QSKIP("running as root: folder permissions are not enforced");
        const QByteArray before = "EditPackages=Core\r\n";
        writeBytes(m_ini, before);
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        bool threw = false;
        try {
            WriteEditPackages(m_ini, {"Engine"}, false);
        } catch (const FileError &e) {
            threw = true;
            QVERIFY2(e.message().startsWith(QStringLiteral("Unable to write to")), qPrintable(e.message()));
        }
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(threw);
        QCOMPARE(readBytes(m_ini), before);
    }

    // Real game INIs: a changed list goes in, every other line keeps its bytes.
    void write_realWorldInis_data()
    {
        QTest::addColumn<QString>("source");
        const QString dir = TestSupport::realWorldDir();
        const QFileInfoList files = dir.isEmpty() ? QFileInfoList()
                                                  : QDir(dir + QStringLiteral("/ini")).entryInfoList({"*.ini"}, QDir::Files, QDir::Name);
        for (const QFileInfo &fi : files)
            QTest::newRow(qPrintable(fi.fileName())) << fi.absoluteFilePath();
        if (files.isEmpty())
            QTest::newRow("no real INIs") << QString();
    }

    void write_realWorldInis()
    {
        QFETCH(QString, source);
        KELVO_REQUIRE_REALWORLD(QStringLiteral("ini"));
        QVERIFY2(!source.isEmpty(), "the folder of real samples holds no INI");
        const QByteArray original = readBytes(source);
        QVERIFY(!original.isEmpty());
        writeBytes(m_ini, original);

        const QStringList oldNames = readEditPackageNames(m_ini);
        QStringList newNames = oldNames;
        std::reverse(newNames.begin(), newNames.end());
        newNames.append(QStringLiteral("KelvoTestPkg"));
        WriteEditPackages(m_ini, newNames, true);

        QCOMPARE(readBytes(m_ini + QStringLiteral(".backup")), original);
        QCOMPARE(readEditPackageNames(m_ini), newNames);

        const QList<QByteArray> before = crLfLines(withCrLf(original));
        const QList<QByteArray> after = crLfLines(readBytes(m_ini));
        QList<QByteArray> keptBefore, keptAfter, written;
        qsizetype firstBefore = -1, firstAfter = -1;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (!looksLikePackageLine(before[i]))
                keptBefore.append(before[i]);
            else if (firstBefore < 0)
                firstBefore = i;
        }
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (!looksLikePackageLine(after[i])) {
                keptAfter.append(after[i]);
            } else {
                written.append(after[i]);
                if (firstAfter < 0)
                    firstAfter = i;
            }
        }
        QList<QByteArray> expectedWritten;
        for (const QString &n : newNames)
            expectedWritten.append("EditPackages=" + n.toLatin1());
        QCOMPARE(written, expectedWritten);
        if (firstBefore >= 0) {
            QCOMPARE(keptAfter, keptBefore);
            QCOMPARE(firstAfter, firstBefore);
            QCOMPARE(after.mid(firstAfter, written.size()), expectedWritten);
        } else {
            // Without package lines the list may have brought its own section along.
            if (keptAfter.size() > keptBefore.size())
                QCOMPARE(keptAfter.mid(keptBefore.size()).last(), QByteArray("[Editor.EditorEngine]"));
            QCOMPARE(keptAfter.mid(0, keptBefore.size()), keptBefore);
        }
        // Settings that merely start like the key survive.
        for (const char *key : {"EditPackagesOutPath", "EditPackagesInPath", "ModEditPackages", "editpackages="})
            QCOMPARE(original.count(key), readBytes(m_ini).count(key));
    }

    // The same real INI turned into UTF-16LE with a mark stays UTF-16LE with the mark.
    void write_realWorldIniAsUtf16()
    {
        KELVO_REQUIRE_REALWORLD(QStringLiteral("ini/ut2004_lumpys_UT2004.ini"));
        const QString source = TestSupport::realWorldDir() + QStringLiteral("/ini/ut2004_lumpys_UT2004.ini");
        const QString text = QStringDecoder(QStringDecoder::Latin1).decode(withCrLf(readBytes(source)));
        QStringEncoder toUtf16(QStringEncoder::Utf16LE);
        writeBytes(m_ini, "\xff\xfe" + QByteArray(toUtf16.encode(text)));

        QStringList names;
        for (const QString &l : LineFile::splitLines(text)) {
            if (looksLikePackageLine(l))
                names.append(l.mid(l.indexOf(u'=') + 1));
        }
        QCOMPARE(readEditPackageNames(m_ini), names);
        QVERIFY(!names.isEmpty());
        names.removeFirst();
        WriteEditPackages(m_ini, names, false);

        const QByteArray after = readBytes(m_ini);
        QVERIFY(after.startsWith("\xff\xfe"));
        const LineFile file = LineFile::read(m_ini);
        QCOMPARE(file.encoding, LineFile::Encoding::Utf16LE);
        QCOMPARE(readEditPackageNames(m_ini), names);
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
