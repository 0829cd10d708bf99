// Every file Kelvo writes (the game INI and its backup, a package's .upkg and first
// class, kelvo.ini) when the write is refused, cut off or has no folder to go to: the
// files on disk stay exactly as they were, no temporary file is left behind, and the
// error names the file.
#include "FaultSupport.h"

#include "core/AppState.h"
#include "core/AtomicFile.h"
#include "core/Settings.h"
#include "packages/EditPackages.h"
#include "packages/NewPackage.h"
#include "packages/PackageSettings.h"
#include "support/TestSupport.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// What one row writes. GameIni and GameIniBackup go through the same call and differ only in its
// last argument, so the backup rows also rewrite the INI.
enum class Target { GameIni, GameIniBackup, Upkg, Skeleton, Settings };
// How the write is hindered. The read-only and missing-folder values change the disk before the
// write starts; CutOff, CutOffKilled and CommitFails leave the disk alone and strike during the
// write.
enum class Fault { ReadOnlyFile, ReadOnlyFolder, ReadOnlyParent, MissingFolder, CutOff, CutOffKilled, CommitFails };

// A game folder whose path has blanks, parentheses, an apostrophe and non-ASCII letters.
const QString kGameFolder = QStringLiteral("Jeux (x86)/L'Été Unreal");

// The paths of one row, all under its temporary folder; building a Layout creates nothing on disk.
// The settings folder lies beside the game folder, not in it, so locking the game folder does not
// touch kelvo.ini.
struct Layout {
    QString root, game, system, ini, backup, classes, upkg, skeleton, settings;

    // Each path is built from earlier ones, and C++ initialises members in the order they are
    // declared, so the declaration above must keep root, game, system, ini and the rest in this
    // order.
    explicit Layout(const QString &base)
        : root(base)
        , game(base + u'/' + kGameFolder)
        , system(game + QStringLiteral("/System"))
        , ini(system + QStringLiteral("/UT2004.ini"))
        , backup(ini + QStringLiteral(".backup"))
        , classes(game + QStringLiteral("/MyMod/Classes"))
        , upkg(classes + QStringLiteral("/MyMod.upkg"))
        , skeleton(classes + QStringLiteral("/MyMod.uc"))
        , settings(base + QStringLiteral("/Kelvo Ünïcode/kelvo.ini"))
    { }
};

// Puts the starting files on disk. Their contents differ from what performWrite produces, so a
// write that partly went through shows up when the snapshots are compared.
void populate(const Layout &l, Target target)
{
    QDir().mkpath(l.system);
    QDir().mkpath(QFileInfo(l.settings).path());
    TestSupport::writeBytes(l.ini, "[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=Engine\r\n");
    TestSupport::writeBytes(l.backup, "old backup, must survive\r\n");
    TestSupport::writeBytes(
        l.settings, "[Main]\r\nbShowLog=true\r\n[InstalledGames]\r\nNumGames=1\r\nGame0=UT|/g|UT2004.ini|True\r\n");
    if (target == Target::Skeleton)
        QDir().mkpath(QFileInfo(l.game + QStringLiteral("/MyMod")).filePath());
    else
        QDir().mkpath(l.classes);
    // The .upkg exists beforehand only when it is the target, which gives the read-only file row a
    // file to lock and old content to preserve.
    if (target == Target::Upkg)
        TestSupport::writeBytes(l.upkg, "[Flags]\r\nAllowDownload=True\r\n; keep me\r\n");
    // The read-only folder row needs the Classes folder to be there, but MyMod.uc itself is left
    // out because creating it is the write under test.
    if (target == Target::Skeleton)
        QDir().mkpath(l.classes);
}

// The file the write is aimed at.
QString targetFile(const Layout &l, Target target)
{
    switch (target) {
    case Target::GameIni:
        return l.ini;
    case Target::GameIniBackup:
        return l.backup;
    case Target::Upkg:
        return l.upkg;
    case Target::Skeleton:
        return l.skeleton;
    case Target::Settings:
        return l.settings;
    }
    return {};
}

// The single write that every fault and the unhindered test share. A refused write leaves here as
// a FileError, which the callers catch or receive through the child's outcome.
void performWrite(const Layout &l, Target target)
{
    switch (target) {
    case Target::GameIni:
        WriteEditPackages(l.ini, { QStringLiteral("Core"), QStringLiteral("MyMod") }, false);
        break;
    case Target::GameIniBackup:
        WriteEditPackages(l.ini, { QStringLiteral("Core"), QStringLiteral("MyMod") }, true);
        break;
    case Target::Upkg:
        writePackageSettings(l.game, QStringLiteral("MyMod"), { false, false, false }, { true, false, true, false, true, false });
        break;
    case Target::Skeleton:
        createPackageSkeleton(l.game, QStringLiteral("MyMod"));
        break;
    case Target::Settings: {
        AppState state;
        state.settingsPath = l.settings;
        WindowSettings window;
        state.Games.append({ QStringLiteral("UT"), l.game, QStringLiteral("UT2004.ini"), false });
        WriteSettingsFile(state, window);
        break;
    }
    }
}

// Handed to the size-limited child, which can only take a plain function.
Layout *g_layout = nullptr;
// Both globals must be set before the child starts. g_layout points at a local of the running
// test, so it is valid only during that row.
Target g_target = Target::GameIni;

// Turns a reported failure into exit status 3, the only thing the parent can see of the exception.
// The QString argument is not used.
void cutOffBody(const QString &)
{
    try {
        performWrite(*g_layout, g_target);
    } catch (const FileError &) {
        // _exit ends the child at once, without running exit handlers or flushing stdio buffers
        // inherited from the test process.
        _exit(3);
    }
}

} // namespace

class TestWriteFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Crosses 5 targets with 7 faults and drops 7 of the 35 pairs, which leaves 28 rows.
    void refusedWrite_keepsFiles_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Fault>("fault");
        const struct {
            const char *name;
            Target target;
        } targets[] = { { "game INI", Target::GameIni }, { "game INI backup", Target::GameIniBackup }, { ".upkg", Target::Upkg },
            { "first class", Target::Skeleton }, { "kelvo.ini", Target::Settings } };
        const struct {
            const char *name;
            Fault fault;
        } faults[] = { { "read-only file", Fault::ReadOnlyFile }, { "read-only folder", Fault::ReadOnlyFolder },
            { "read-only parent folder", Fault::ReadOnlyParent }, { "missing folder", Fault::MissingFolder },
            { "cut off, error", Fault::CutOff }, { "cut off, killed", Fault::CutOffKilled },
            { "commit fails", Fault::CommitFails } };
        for (const auto &t : targets) {
            for (const auto &f : faults) {
                // The first class is never replaced, and the .upkg and the first class
                // create their folders; those pairs are no fault.
                if (t.target == Target::Skeleton && f.fault == Fault::ReadOnlyFile)
                    continue;
                if ((t.target == Target::Skeleton || t.target == Target::Upkg) && f.fault == Fault::MissingFolder)
                    continue;
                // This fault deletes the MyMod folder and locks the game folder, so that making
                // the folder is the step that fails; only the first class is tried with it.
                if (t.target != Target::Skeleton && f.fault == Fault::ReadOnlyParent)
                    continue;
                QTest::addRow("%s, %s", t.name, f.name) << t.target << f.fault;
            }
        }
    }

    // Sets up the fault, takes a snapshot, tries the write and compares the tree with the
    // snapshot. The size limit and the permission faults run in a child process; the commit fault
    // runs in this one.
    void refusedWrite_keepsFiles()
    {
        QFETCH(Target, target);
        QFETCH(Fault, fault);
        QTemporaryDir dir;
        Layout l(dir.path());
        populate(l, target);
        FaultSupport::openTree(dir.path());
        const QString file = targetFile(l, target);

        switch (fault) {
        case Fault::ReadOnlyFile:
            // POSIX lets a rename replace a read-only file when its folder is writable, so this
            // row relies on a refusal based on the file's own permissions.
            FaultSupport::makeReadOnly(file);
            break;
        case Fault::ReadOnlyFolder:
            FaultSupport::makeReadOnly(QFileInfo(file).path());
            break;
        case Fault::ReadOnlyParent: // the package folder must be made, under a read-only game folder
            // The removal has to come first: once the game folder is read-only, an ordinary user
            // can no longer delete entries in it.
            QDir(l.game + QStringLiteral("/MyMod")).removeRecursively();
            FaultSupport::makeReadOnly(l.game);
            break;
        case Fault::MissingFolder:
            QDir(QFileInfo(file).path()).removeRecursively();
            break;
        case Fault::CutOff:
        case Fault::CutOffKilled:
        case Fault::CommitFails:
            break;
        }
        // Taken after the fault is set up, so folders deleted on purpose count as the starting
        // state and not as damage done by the write.
        const auto before = FaultSupport::snapshotTree(dir.path());

        if (fault == Fault::CutOff || fault == Fault::CutOffKilled) {
            g_layout = &l;
            g_target = target;
            // A limit of 16 is too small even for the INI's first line, which has 21 characters.
            // With true the write fails with an error and the child exits with 3; with false
            // SIGXFSZ kills it halfway, so no cleanup code can run.
            const int status = TestSupport::runWithFileSizeLimit(16, fault == Fault::CutOff, cutOffBody, {});
            if (fault == Fault::CutOff)
                QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 3,
                    qPrintable(QStringLiteral("the cut-off write was not reported: status %1").arg(status)));
            else
                QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        } else if (fault == Fault::CommitFails) {
            // Every byte is written, then the rename does not happen.
            struct Restore {
                // QVERIFY2 returns from the test on failure; the destructor still removes the
                // hook, so later rows commit normally.
                ~Restore() { setAtomicCommitForTesting(nullptr); }
            } restore;
            // After cancelWriting, commit discards the temporary file and returns false, which
            // looks to the caller like a failed rename.
            setAtomicCommitForTesting([](QSaveFile &f) {
                f.cancelWriting();
                return f.commit();
            });
            QString message;
            try {
                performWrite(l, target);
            } catch (const FileError &e) {
                message = e.message();
            }
            // An empty message means that no FileError was caught.
            QVERIFY2(!message.isEmpty(), "the failed commit was not reported");
            QVERIFY2(message.startsWith(QStringLiteral("Unable to write to ")), qPrintable(message));
            // For the backup this demands UT2004.ini.backup; a message naming just UT2004.ini does
            // not pass.
            QVERIFY2(message.contains(QFileInfo(file).fileName()), qPrintable(message));
        } else {
            // Root ignores file permissions, so the write runs in a child with its rights dropped,
            // and the exception comes back as threw and message.
            const FaultSupport::ChildOutcome outcome = FaultSupport::runUnprivileged([&] { performWrite(l, target); });
            if (!outcome.dropped)
                QSKIP("cannot run the write as an unprivileged user, and permissions do not bind root");
            QVERIFY2(outcome.threw, "the refused write was not reported");
            QVERIFY2(outcome.message.startsWith(QStringLiteral("Unable to ")), qPrintable(outcome.message));
            // The message names the file or the folder that could not be made.
            QString named = QFileInfo(file).fileName();
            if (fault == Fault::ReadOnlyParent)
                named = QStringLiteral("MyMod");
            else if (fault == Fault::MissingFolder && target == Target::GameIniBackup)
                named = QFileInfo(l.ini).fileName(); // the INI itself is gone with its folder

            QVERIFY2(outcome.message.contains(named), qPrintable(outcome.message));
        }
        // Lifts the locks first, so that the snapshot can read the whole tree and QTemporaryDir
        // can delete it.
        FaultSupport::openTree(dir.path());
        QCOMPARE(FaultSupport::snapshotTree(dir.path()), before);
    }

    // The same writes succeed in such a folder when nothing is in the way, so the faults
    // above are what made them fail.
    void unhinderedWrite_succeeds_data()
    {
        QTest::addColumn<Target>("target");
        QTest::newRow("game INI") << Target::GameIni;
        QTest::newRow("game INI backup") << Target::GameIniBackup;
        QTest::newRow(".upkg") << Target::Upkg;
        QTest::newRow("first class") << Target::Skeleton;
        QTest::newRow("kelvo.ini") << Target::Settings;
    }
    // Uses the same child as the permission faults, but does not skip when rights cannot be
    // dropped, since the write has to succeed for root as well.
    void unhinderedWrite_succeeds()
    {
        QFETCH(Target, target);
        QTemporaryDir dir;
        Layout l(dir.path());
        populate(l, target);
        FaultSupport::openTree(dir.path());
        // Read before the write, because the backup must equal the INI as it was, not the new one.
        const QByteArray iniBefore = TestSupport::readBytes(l.ini);
        const FaultSupport::ChildOutcome outcome = FaultSupport::runUnprivileged([&] { performWrite(l, target); });
        QVERIFY(outcome.finished);
        QVERIFY2(!outcome.threw, qPrintable(outcome.message));
        QVERIFY(QFileInfo::exists(targetFile(l, target)));
        if (target == Target::GameIniBackup)
            QCOMPARE(TestSupport::readBytes(l.backup), iniBefore);
        // Both INI targets must end with the same list: Engine is gone and MyMod stands in its
        // line.
        if (target == Target::GameIni || target == Target::GameIniBackup)
            QCOMPARE(TestSupport::readBytes(l.ini),
                QByteArray("[Editor.EditorEngine]\r\nEditPackages=Core\r\nEditPackages=MyMod\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
