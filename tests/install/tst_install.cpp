/*
 * Installs the finished build into a temporary prefix and checks the resulting tree: files
 * present, desktop entry, metadata, programs that start, language files found. initTestCase() does
 * the install, and the tests up to the language file one read that shared prefix, while the CPack
 * test makes its own package from the build folder. External tools go through run(), whose merged
 * output becomes the failure message, and a missing optional tool leads to a skip or a shorter
 * check. The program also has a second mode in main(), used when a copy of it is started from the
 * installed bin folder.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const QString appId = QStringLiteral("io.github.kelvo_tool.Kelvo");

QString buildDir()
{
    // The two string literals are joined at compile time and cleanPath() resolves the "..", so a
    // bin folder of /b/bin gives /b.
    return QDir::cleanPath(QStringLiteral(KELVO_BIN_DIR "/.."));
}

// exitCode stays -1 when the program did not start, ran out of time or crashed, so a comparison
// with 0 covers those cases too.
struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // The limit is 240000 ms, four minutes, for the whole run. On a timeout the early return
    // destroys the QProcess, which kills a child that is still running.
    if (!process.waitForStarted() || !process.waitForFinished(240000)) {
        result.output = process.errorString();
        return result;
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    // exitCode() means nothing after a crash, so that case is mapped to -1 as well.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// "Key=value" of a .desktop file's main group.
QString desktopValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first match in file order wins, so the main group has to come before other groups that
    // use the same key. A missing key and an unreadable file both give an empty string.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The "=" belongs to the match: a search for "Name" must not stop at "Name[de]=...".
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

// What `cmake --install` puts where, and the .deb CPack makes of it (Linux).
class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installTree_holdsWhatItShould_data();
    void installTree_holdsWhatItShould();
    void desktopFile_namesTheInstalledProgramAndIcon();
    void metainfo_isValidAndCurrent();
    void installedPrograms_run();
    void installedKelvo_findsItsLanguageFiles_data();
    void installedKelvo_findsItsLanguageFiles();
    void cpack_makesADebWithTheSameTree();

private:
    // Filled once by initTestCase() and removed together with the test object.
    // installedKelvo_findsItsLanguageFiles() adds its probe here, so the tree is not purely what
    // the install made once that test has run.
    QTemporaryDir m_prefix;
    QString m_cmake;
};

// A skip or a failure in here keeps the other test functions from running, which is why they can
// take the installed tree for granted.
void TestInstall::initTestCase()
{
#ifndef Q_OS_LINUX
    QSKIP("The install layout tested here is the Linux one");
#endif
    m_cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (m_cmake.isEmpty())
        QSKIP("cmake is not on the PATH");
    // The cache file exists once CMake has configured the folder, so a wrong KELVO_BIN_DIR shows
    // up here with its path instead of as an obscure install error.
    QVERIFY2(QFileInfo::exists(buildDir() + QStringLiteral("/CMakeCache.txt")), qPrintable(buildDir()));
    // --prefix overrides the prefix chosen at configure time, so the test needs no rights on
    // system folders and leaves them alone.
    const Run install = run(m_cmake, { QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), m_prefix.path() });
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TestInstall::installTree_holdsWhatItShould_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : { QStringLiteral("bin/kelvo"), QStringLiteral("bin/kelvo-make"),
             QStringLiteral("share/kelvo/kelvo.int"), QStringLiteral("share/kelvo/kelvo.det"),
             QStringLiteral("share/kelvo/kelvo.frt"), QStringLiteral("share/kelvo/kelvo.est"),
             QStringLiteral("share/kelvo/kelvo.itt"), QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"),
             QStringLiteral("share/icons/hicolor/scalable/apps/") + appId + QStringLiteral(".svg"),
             QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml") })
        QTest::newRow(qPrintable(path)) << path;
}

void TestInstall::installTree_holdsWhatItShould()
{
    QFETCH(QString, path);
    const QFileInfo file(m_prefix.filePath(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    // An empty file would still pass isFile().
    QVERIFY(file.size() > 0);
    if (path.startsWith(QLatin1String("bin/")))
        QVERIFY(file.isExecutable());
    // Test helpers and stand-ins stay out of an install.
    QVERIFY(!QFileInfo::exists(m_prefix.filePath(QStringLiteral("bin/kelvo-ucc-standin"))));
}

void TestInstall::desktopFile_namesTheInstalledProgramAndIcon()
{
    const QString desktop = m_prefix.filePath(QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"));
    QCOMPARE(desktopValue(desktop, QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(desktopValue(desktop, QStringLiteral("Name")), QStringLiteral("Kelvo"));
    // Exec may carry arguments after the program, so the part before the first blank is taken:
    // "kelvo %F" gives "kelvo".
    const QString exec = desktopValue(desktop, QStringLiteral("Exec")).section(u' ', 0, 0);
    QVERIFY(QFileInfo(m_prefix.filePath(QStringLiteral("bin/") + exec)).isExecutable());
    const QString icon = desktopValue(desktop, QStringLiteral("Icon"));
    // Icon holds a bare name without folder or extension, as icon themes expect, so both are added
    // here.
    QVERIFY(QFileInfo::exists(
        m_prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg"))));
    // Categories is a list separated by semicolons. Splitting it makes the comparison one of whole
    // entries, where a text search would also accept a longer word.
    QVERIFY(desktopValue(desktop, QStringLiteral("Categories")).split(u';').contains(QStringLiteral("Development")));

    QFile svg(m_prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is an extra: without it the test still passes on the checks above.
    if (!validator.isEmpty()) {
        const Run check = run(validator, { desktop });
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }
}

void TestInstall::metainfo_isValidAndCurrent()
{
    const QString path = m_prefix.filePath(QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // CMake's @NAME@ placeholders are recognised by their "@" alone, so the metadata cannot hold
    // that character for another purpose, such as a mail address.
    QVERIFY2(!xml.contains('@'), "a placeholder was left in the metadata");
    QVERIFY(xml.contains("<id>" + appId.toUtf8() + "</id>"));
    QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + appId.toUtf8() + ".desktop</launchable>"));
    // KELVO_VERSION is a string literal and is joined with its neighbours: for "1.2" the search is
    // for version="1.2".
    QVERIFY(xml.contains("version=\"" KELVO_VERSION "\""));

    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty())
        QSKIP("appstreamcli is not installed; the metadata was only checked by hand");
    // --no-net keeps the result independent of a network connection, and --strict makes lesser
    // findings fail too.
    const Run check
        = run(appstream, { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"), path });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

void TestInstall::installedPrograms_run()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the GUI program start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run kelvo = run(m_prefix.filePath(QStringLiteral("bin/kelvo")), { QStringLiteral("--version") }, env);
    QCOMPARE(kelvo.exitCode, 0);
    QVERIFY2(kelvo.output.contains(QStringLiteral(KELVO_VERSION)), qPrintable(kelvo.output));
    const Run make = run(m_prefix.filePath(QStringLiteral("bin/kelvo-make")), { QStringLiteral("--version") }, env);
    QCOMPARE(make.exitCode, 0);
    QVERIFY2(make.output.contains(QStringLiteral(KELVO_VERSION)), qPrintable(make.output));
}

void TestInstall::installedKelvo_findsItsLanguageFiles_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : { "int", "det", "frt", "est", "itt" })
        QTest::newRow(language) << QString::fromLatin1(language);
}

void TestInstall::installedKelvo_findsItsLanguageFiles()
{
    QFETCH(QString, language);
    // A copy of this program named like Kelvo asks AppPaths from the installed bin folder
    // what Kelvo would ask; the copy's name gives the same file stem, "kelvo".
    const QString probe = m_prefix.filePath(QStringLiteral("bin/kelvo.probe"));
    // The first row makes the copy and later rows reuse it, because QFile::copy() refuses to
    // overwrite an existing file.
    if (!QFileInfo::exists(probe))
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), probe));
    const Run asked = run(probe, { QStringLiteral("--language-file"), language });
    QCOMPARE(asked.exitCode, 0);
    const QString expected = m_prefix.filePath(QStringLiteral("share/kelvo/kelvo.") + language);
    // Canonical paths make "bin/../share" and a symbolic link to the temporary folder compare
    // equal to the plain path. A missing file gives an empty path, so
    // installTree_holdsWhatItShould() is what proves that the expected file exists.
    QCOMPARE(QFileInfo(asked.output.trimmed()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
}

void TestInstall::cpack_makesADebWithTheSameTree()
{
    const QString cpack = QStandardPaths::findExecutable(QStringLiteral("cpack"));
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    // The package's dependencies come from dpkg-shlibdeps (package dpkg-dev).
    const QString shlibdeps = QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps"));
    if (cpack.isEmpty() || dpkgDeb.isEmpty() || shlibdeps.isEmpty())
        QSKIP("cpack, dpkg-deb or dpkg-shlibdeps is not installed");
    QTemporaryDir out;
    // -B sends the package and CPack's working files to the temporary folder, which keeps the
    // build tree as it was. The "*.deb" filter below then picks the package out from among them.
    const Run pack = run(cpack,
        { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
            buildDir() + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out.path() });
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(out.path()).entryList({ QStringLiteral("*.deb") }, QDir::Files);
    // Exactly one package is expected, and this check must come before debs.first(), which needs a
    // list that is not empty.
    QCOMPARE(debs.size(), 1);
    const QString deb = out.filePath(debs.first());

    const Run contents = run(dpkgDeb, { QStringLiteral("--contents"), deb });
    QCOMPARE(contents.exitCode, 0);
    // dpkg-deb lists paths with a leading "./". The line end added to the search text marks the
    // end of the path, so "./usr/bin/kelvo" is not satisfied by "./usr/bin/kelvo-make".
    for (const QString &path : { QStringLiteral("./usr/bin/kelvo"), QStringLiteral("./usr/bin/kelvo-make"),
             QStringLiteral("./usr/share/kelvo/kelvo.det"),
             QStringLiteral("./usr/share/applications/") + appId + QStringLiteral(".desktop"),
             QStringLiteral("./usr/share/icons/hicolor/scalable/apps/") + appId + QStringLiteral(".svg"),
             QStringLiteral("./usr/share/metainfo/") + appId + QStringLiteral(".metainfo.xml") })
        QVERIFY2(contents.output.contains(path + u'\n'), qPrintable(path));

    const Run fields = run(dpkgDeb,
        { QStringLiteral("--field"), deb, QStringLiteral("Package"), QStringLiteral("Version"), QStringLiteral("Depends") });
    QCOMPARE(fields.exitCode, 0);
    QVERIFY2(fields.output.contains(QStringLiteral("Package: kelvo")), qPrintable(fields.output));
    // This matches the start of the version, so a Debian revision such as "-1" may follow it.
    QVERIFY2(fields.output.contains(QStringLiteral("Version: " KELVO_VERSION)), qPrintable(fields.output));
    // The Qt libraries it was built against become dependencies.
    QVERIFY2(fields.output.contains(QStringLiteral("libqt6widgets6")), qPrintable(fields.output));
}

// A hand-written main() is needed because the probe mode must be handled before QtTest parses the
// arguments, where an unknown option is an error.
int main(int argc, char *argv[])
{
    // The probe mode of installedKelvo_findsItsLanguageFiles.
    if (argc == 3 && qstrcmp(argv[1], "--language-file") == 0) {
        // Qt can tell the program's own folder once an application object exists, so it is created
        // before AppPaths is asked.
        QCoreApplication app(argc, argv);
        std::printf("%s\n", qPrintable(AppPaths::languageFile(QString::fromLocal8Bit(argv[2]))));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestInstall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_install.moc"
