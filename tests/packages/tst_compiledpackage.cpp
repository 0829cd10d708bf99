/*
 * Builds Unreal packages in memory with PackageBuilder and checks what readCompiledClasses() makes
 * of them. Intact packages of several file versions must give their class names in order. Damaged
 * ones must give an error that names the fault, and no classes. The last test cuts a small package
 * at each possible length to show that no shorter file is accepted. weaponPack() supplies the
 * sample that the tests start from, so a change to its contents affects them all.
 */
#include "packages/CompiledPackage.h"
#include "support/PackageBuilder.h"

#include <QtEndian>
#include <QtTest>

#include <vector>

namespace {

// A weapon pack as a compiler writes it: enough names before the classes' that their
// indexes take two bytes, an object of an imported class between the classes, and
// object data large enough that its size takes three.
PackageBuilder weaponPack(int version)
{
    PackageBuilder b(version);
    // A compact index keeps 6 bits of its value in the first byte, so it holds up to 63 in one
    // byte. The 100 fillers push the names that follow past that limit.
    for (int i = 0; i < 100; ++i)
        b.nameOf("Filler" + QByteArray::number(i));
    b.addClass("Rifle", -1);
    // This object lands between the two classes, so the exports are Rifle, RifleSkin and Ammo at
    // 0, 1 and 2. read_damagedFilesAreRefused() addresses them by these numbers.
    b.addObject("RifleSkin");
    b.addClass("Ammo", 1);
    // Two bytes of a compact index carry 6 + 7 = 13 bits, up to 8191, and a third raises that to
    // 1048575, so 70000 takes three.
    b.exports.last().serialSize = 70000;
    return b;
}

} // namespace

class TestCompiledPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_classesOfEachVersion_data();
    void read_classesOfEachVersion();
    void read_damagedFilesAreRefused_data();
    void read_damagedFilesAreRefused();
    void read_everyShorterFileIsRefused();
};

void TestCompiledPackage::read_classesOfEachVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("licensee");
    QTest::newRow("Unreal: names end with a zero byte and have no length") << 61 << 0;
    // 63 and the 69 below lie on either side of the change in how names are stored, so both ways
    // of reading them are covered.
    QTest::newRow("the last version before names have a length") << 63 << 0;
    QTest::newRow("Unreal Tournament") << 69 << 0;
    QTest::newRow("UT2004, with its licensee number") << 128 << 29;
}

void TestCompiledPackage::read_classesOfEachVersion()
{
    QFETCH(int, version);
    QFETCH(int, licensee);
    PackageBuilder b = weaponPack(version);
    b.licensee = licensee;
    const CompiledClasses read = readCompiledClasses(b.bytes());
    QCOMPARE(read.error, QString());
    QCOMPARE(read.version, version);
    // RifleSkin is an export too but no class, so it must be missing here, and the classes keep
    // the order of the export table.
    QCOMPARE(read.classes, (QStringList { QStringLiteral("Rifle"), QStringLiteral("Ammo") }));
}

// The fault column is a key that read_damagedFilesAreRefused() compares with its own list. A key
// it does not know leaves the package intact, and the row then fails because the file reads
// without an error.
void TestCompiledPackage::read_damagedFilesAreRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // a part of the error
    QTest::newRow("another tag") << "tag"
                                 << "no Unreal package: it starts with 0x12345678";
    QTest::newRow("shorter than a header") << "header"
                                           << "too few for a package header";
    QTest::newRow("Unreal Engine 3") << "version 868"
                                     << "file version 868 is newer than Unreal Engine 2's";
    QTest::newRow("before Unreal") << "version 40"
                                   << "file version 40 is older";
    QTest::newRow("negative name count") << "name count"
                                         << "the name table's count is negative (-1)";
    QTest::newRow("name table beyond the end") << "name offset"
                                               << "the name table's offset";
    QTest::newRow("more exports than the file holds") << "export count"
                                                      << "the export table's 1000000 entries cannot fit";
    QTest::newRow("a name's length beyond 32 bits") << "long index"
                                                    << "does not fit in 32 bits";
    QTest::newRow("a name without its closing zero") << "no zero"
                                                     << "runs past the end of the file";
    QTest::newRow("export table cut short") << "cut"
                                            << "in the middle of a table";
    QTest::newRow("a name index beyond the names") << "name index"
                                                   << "its name index 5000 is not one of the";
    QTest::newRow("a class reference to nothing") << "class reference"
                                                  << "a reference (class 50,";
    QTest::newRow("a negative data size") << "negative size"
                                          << "its data size is negative (-5)";
    QTest::newRow("data beyond the end") << "data offset"
                                         << "lies outside the file";
}

void TestCompiledPackage::read_damagedFilesAreRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // Faults are made in two stages: those that concern a field of the builder are set before
    // bytes() writes the package, the others are patched into the finished bytes. A row takes part
    // in one stage, except "no zero", which needs both.
    PackageBuilder b = weaponPack(128);
    // "version " is 8 characters long, so mid(8) of "version 868" leaves "868".
    if (fault.startsWith(QLatin1String("version ")))
        b.version = fault.mid(8).toInt();
    else if (fault == QLatin1String("name index"))
        b.exports[1].name = 5000;
    else if (fault == QLatin1String("class reference"))
        b.exports[0].classRef = 50;
    else if (fault == QLatin1String("negative size"))
        b.exports[2].serialSize = -5;
    else if (fault == QLatin1String("data offset"))
        b.exports[2].serialOffset = 1 << 29;
    else if (fault == QLatin1String("no zero")) {
        // The sample is replaced by one of version 61, where names end with a zero byte, and
        // without imports or exports, so that the name table is the last thing in the file.
        b = PackageBuilder(61);
        b.imports = 0;
        b.nameOf("Rifle");
    }
    QByteArray bytes = b.bytes();
    // The patched header fields are 32-bit numbers: the tag at 0, the name count at 12, the name
    // table's offset at 16 and the export count at 20. Cutting to 20 bytes therefore removes the
    // export count and what follows it. For "long index" the offset at 16 is read back to find the
    // first name, and the 5 bytes chopped for "no zero" are the closing zero and 4 bytes of flags.
    if (fault == QLatin1String("tag"))
        PackageBuilder::setInt(bytes, 0, 0x12345678);
    else if (fault == QLatin1String("header"))
        bytes.truncate(20);
    else if (fault == QLatin1String("name count"))
        PackageBuilder::setInt(bytes, 12, -1);
    else if (fault == QLatin1String("name offset"))
        PackageBuilder::setInt(bytes, 16, int(bytes.size()) + 10);
    else if (fault == QLatin1String("export count"))
        PackageBuilder::setInt(bytes, 20, 1000000);
    else if (fault == QLatin1String("long index")) // the first name's length
        bytes.replace(qFromLittleEndian<qint32>(bytes.constData() + 16), 5, QByteArray("\x7F\xFF\xFF\xFF\xFF", 5));
    else if (fault == QLatin1String("no zero")) // the names end the file: drop the last one's zero and flags
        bytes.chop(5);
    else if (fault == QLatin1String("cut"))
        bytes.chop(3);

    const CompiledClasses read = readCompiledClasses(bytes);
    QVERIFY(!read.ok());
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // Classes read before the fault was met must not be handed out as a partial result.
    QCOMPARE(read.classes, QStringList());
}

// Every byte of a package counts: the export table ends the file, so a file cut anywhere
// is refused. Each cut is read from a buffer of exactly its length, so the sanitizer
// build catches a read past the end.
void TestCompiledPackage::read_everyShorterFileIsRefused()
{
    for (const int version : { 61, 69, 128 }) {
        PackageBuilder b = weaponPack(version);
        // The large object of the sample would make this loop copy a file of over 70000 bytes at
        // each of its lengths, billions of bytes in all, so its size is cut to 40.
        b.exports.last().serialSize = 40;
        const QByteArray bytes = b.bytes();
        // The whole file must be accepted first, otherwise the refusals below would prove nothing
        // about the cuts.
        QVERIFY(readCompiledClasses(bytes).ok());
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            // A QByteArray keeps a zero byte behind its data, which would hide a read one byte too
            // far; a vector has no such spare byte. For n = 0 the view is empty and its pointer
            // may be null.
            const std::vector<char> cut(bytes.begin(), bytes.begin() + n);
            const CompiledClasses read = readCompiledClasses(QByteArrayView(cut.data(), n));
            QVERIFY2(!read.ok() && !read.error.isEmpty(), qPrintable(QStringLiteral("version %1, %2 bytes").arg(version).arg(n)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCompiledPackage)
#include "tst_compiledpackage.moc"
