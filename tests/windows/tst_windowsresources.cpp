// The Windows resources the build generates: what each program's manifest asks of
// Windows, the version information and the icon. windres compiles the same files in
// the Windows check (scripts/windows-check.sh); this says what is in them.
#include "support/TestSupport.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString ResourceDir = QStringLiteral(KELVO_BIN_DIR "/../windows");

QString version4()
{
    QStringList parts = QStringLiteral(KELVO_VERSION).split(u'.');
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.join(u'.');
}

// Each element's local name with its text and attributes ("name@attribute").
struct Manifest {
    // Empty when the whole document was parsed.
    QString error;
    // A multi-hash, because one key can occur several times, as assemblyIdentity@name does for the
    // program and for a library it depends on.
    QMultiHash<QString, QString> values;
};

// Keeps a stack of the open elements, so that text and attributes are filed under the innermost
// one. Nesting and namespace prefixes are dropped: the same local name at two places shares one
// key.
Manifest readManifest(const QString &path)
{
    Manifest m;
    QXmlStreamReader xml(TestSupport::readBytes(path));
    QStringList open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            open.append(xml.name().toString());
            for (const QXmlStreamAttribute &a : xml.attributes())
                m.values.insert(open.last() + u'@' + a.name().toString(), a.value().toString());
        } else if (xml.isEndElement()) {
            // Cannot run on an empty list: the reader reports an end only for an element it has
            // started, and a stray end tag becomes an error.
            open.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace() && !open.isEmpty()) {
            m.values.insert(open.last(), xml.text().toString().trimmed());
        }
    }
    // A manifest that could not be read arrives here as empty bytes, which the reader reports as a
    // premature end, so it also sets error.
    if (xml.hasError())
        m.error = xml.errorString();
    return m;
}

// Little-endian, as in the directory of an icon: bytes 00 01 00 00 give 256. The casts to uchar
// keep bytes above 0x7F from being sign-extended. The caller makes sure that four bytes are there.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
        | quint32(uchar(b[at + 3])) << 24;
}

// Big-endian, as PNG stores its numbers: bytes 00 00 01 00 give 256.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8
        | quint32(uchar(b[at + 3]));
}

} // namespace

// Compares the generated files with the build's own version and with each other. The manifest and
// version tests run once per program, from rows naming the file to open; the icon test follows the
// path in kelvo.rc to the image file and walks its directory.
class TestWindowsResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void manifest_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("level");
        // Kelvo writes into game folders under "Program Files"; kelvo-make runs in
        // scripts and CI, where no one can answer an elevation prompt.
        QTest::newRow("kelvo") << QStringLiteral("kelvo") << QStringLiteral("requireAdministrator");
        QTest::newRow("kelvo-make") << QStringLiteral("kelvo-make") << QStringLiteral("asInvoker");
    }
    void manifest()
    {
        QFETCH(QString, program);
        QFETCH(QString, level);
        const Manifest m = readManifest(ResourceDir + u'/' + program + QStringLiteral(".manifest"));
        QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
        // Comparing the whole list demands exactly one value, so a missing or a repeated element
        // fails too.
        QCOMPARE(m.values.values(QStringLiteral("requestedExecutionLevel@level")), QStringList { level });
        QVERIFY(m.values.values(QStringLiteral("assemblyIdentity@name"))
                    .contains(QStringLiteral("Microsoft.Windows.Common-Controls")));
        // The versions of all identities share one key, so these two checks ask whether a value is
        // among them.
        QVERIFY(m.values.values(QStringLiteral("assemblyIdentity@version")).contains(QStringLiteral("6.0.0.0")));
        QVERIFY(m.values.values(QStringLiteral("assemblyIdentity@version")).contains(version4()));
        // Windows versions that know dpiAwareness take the first mode in it they support; older
        // ones read dpiAware instead.
        QCOMPARE(m.values.values(QStringLiteral("dpiAwareness")), QStringList { QStringLiteral("PerMonitorV2, PerMonitor") });
        QCOMPARE(m.values.values(QStringLiteral("dpiAware")), QStringList { QStringLiteral("true/pm") });
        QCOMPARE(m.values.values(QStringLiteral("longPathAware")), QStringList { QStringLiteral("true") });
        // A UTF-8 active code page would make GetACP report 65001, not the system's.
        QVERIFY(!m.values.contains(QStringLiteral("activeCodePage")));
    }

    void versionInformation_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("kelvo") << QStringLiteral("kelvo");
        QTest::newRow("kelvo-make") << QStringLiteral("kelvo-make");
    }
    void versionInformation()
    {
        QFETCH(QString, program);
        const QString rc = QString::fromUtf8(TestSupport::readBytes(ResourceDir + u'/' + program + QStringLiteral(".rc")));
        QVERIFY(!rc.isEmpty());
        const QString commas = QString(version4()).replace(u'.', u',');
        // The line end in the search text keeps a longer last number from matching.
        QVERIFY2(rc.contains(QStringLiteral("FILEVERSION ") + commas + u'\n'), qPrintable(rc));
        QVERIFY(rc.contains(QStringLiteral("PRODUCTVERSION ") + commas + u'\n'));
        QVERIFY(rc.contains(QStringLiteral("VALUE \"FileVersion\", \"%1\"").arg(version4())));
        QVERIFY(rc.contains(QStringLiteral("VALUE \"OriginalFilename\", \"%1.exe\"").arg(program)));
        const QRegularExpressionMatch icon = QRegularExpression(QStringLiteral("\\n1 ICON \"([^\"]+)\"")).match(rc);
        QVERIFY(icon.hasMatch());
        QVERIFY2(QFileInfo(icon.captured(1)).isFile(), qPrintable(icon.captured(1)));
        // 24 is the resource type of a manifest, and 1 the ID under which Windows looks for that
        // of a program.
        const QRegularExpressionMatch manifest = QRegularExpression(QStringLiteral("\\n1 24 \"([^\"]+)\"")).match(rc);
        QVERIFY(manifest.hasMatch());
        // ResourceDir contains "..", so both paths are resolved before they are compared.
        QCOMPARE(QFileInfo(manifest.captured(1)).canonicalFilePath(),
            QFileInfo(ResourceDir + u'/' + program + QStringLiteral(".manifest")).canonicalFilePath());
    }

    // Every image of the icon is a PNG of the size its directory entry gives, and the
    // sizes Windows asks for most are there.
    void icon()
    {
        const QString rc = QString::fromUtf8(TestSupport::readBytes(ResourceDir + QStringLiteral("/kelvo.rc")));
        const QString path = QRegularExpression(QStringLiteral("\\n1 ICON \"([^\"]+)\"")).match(rc).captured(1);
        const QByteArray ico = TestSupport::readBytes(path);
        QVERIFY(ico.size() > 6);
        // Reserved zero, then type 1 for an icon, both 16 bits. The length is given because the
        // literal contains zero bytes.
        QCOMPARE(ico.left(4), QByteArray("\0\0\1\0", 4));
        const int count = uchar(ico[4]) | uchar(ico[5]) << 8;
        QSet<int> sizes;
        for (int i = 0; i < count; ++i) {
            // Entries of 16 bytes follow the 6-byte header, so the second one starts at 22.
            const qsizetype entry = 6 + 16 * i;
            QVERIFY(entry + 16 <= ico.size());
            // The width has one byte, in which 0 stands for 256.
            const int size = uchar(ico[entry]) == 0 ? 256 : uchar(ico[entry]);
            const quint32 length = le32(ico, entry + 8), offset = le32(ico, entry + 12);
            // Checked before the image is cut out, since mid would quietly return less than
            // length.
            QVERIFY(qsizetype(offset) + qsizetype(length) <= ico.size());
            const QByteArray image = ico.mid(offset, length);
            QCOMPARE(image.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
            // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type.
            QCOMPARE(be32(image, 16), quint32(size)); // IHDR width
            QCOMPARE(be32(image, 20), quint32(size)); // IHDR height
            sizes.insert(size);
        }
        for (int size : { 16, 24, 32, 48, 256 })
            QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));
    }
};

// Needs no display: the test only reads files.
QTEST_GUILESS_MAIN(TestWindowsResources)
#include "tst_windowsresources.moc"
