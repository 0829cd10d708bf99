/*
 * Feeds compiler output, whole or cut into pieces, to a CompileProgress and compares the state it
 * ends in, written out as one line of text, with the line expected. The table rows go through
 * feedAll, which takes a fresh object through start, feed and finish; tests about signals, the
 * clock or a second run drive an object of their own in the same order. The sample TwoPackages
 * serves both the count of planned packages and the test of split input. The last tests leave the
 * output stream and check two free functions: expectedBuilds, which works out the plan, and
 * paramsNameOwnIni, which reads the parameters.
 */
#include "compiler/CompileProgress.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const char *stepName(CompileStep step)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when CompileStep grows. Until a case is added, the new step shows up as "?" in the compared
    // text.
    switch (step) {
    case CompileStep::Starting:
        return "starting";
    case CompileStep::Checking:
        return "checking";
    case CompileStep::Analyzing:
        return "analyzing";
    case CompileStep::Parsing:
        return "parsing";
    case CompileStep::Compiling:
        return "compiling";
    case CompileStep::ImportingDefaults:
        return "importing";
    }
    return "?";
}

// A snapshot as one comparable line: "step package class done/total current", the
// total only when it is known.
QString describe(const CompileProgressSnapshot &s)
{
    // The first arg call fills %1 to %3 in one pass, the second puts the number into %4, the
    // lowest placeholder left. An empty package or class keeps its blanks, so a fresh run with a
    // plan of two reads "starting   0/2 @0" with three blanks, and a package without a class has
    // two blanks after its name.
    QString text = QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(stepName(s.step)), s.package, s.className).arg(s.done);
    if (s.countKnown)
        text += QStringLiteral("/%1").arg(s.total);
    // The number after @ is the place of the package being built now, counted from 1; 0 means that
    // none is being built.
    return text + QStringLiteral(" @%1").arg(s.current);
}

// A clock the test moves by hand.
struct ManualClock {
    // Starting above zero makes a raw clock reading differ from an elapsed time: a progress that
    // forgot to subtract its start would report 1000 at once.
    qint64 now = 1000;
    CompileProgress::Clock clock()
    {
        // The function holds a pointer to this object, so the clock must stay where it is and
        // outlive the CompileProgress using it. The tests declare the clock first, which destroys
        // it last.
        return [this] { return now; };
    }
};

// Widens each byte to one UTF-16 unit, so bytes of any value pass through without a decoding
// error. With mark set, the encoder puts the byte order mark in front; without it, a reader has
// only the bytes themselves to tell the encoding from.
QByteArray utf16(const QByteArray &latin1, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(QString::fromLatin1(latin1));
}

// Feeds bytes in pieces of size step and returns the snapshot after finish().
CompileProgressSnapshot feedAll(
    const QByteArray &bytes, qsizetype step, const std::optional<QStringList> &plan = std::nullopt, bool finish = true)
{
    // A new object for each call keeps one split of the input from influencing the next.
    CompileProgress progress;
    // No plan and an empty plan differ: std::nullopt leaves the total unknown ("0"), an empty list
    // gives a known total of zero ("0/0").
    progress.start(plan);
    // The last piece may be shorter: 10 bytes at step 4 go in as 4, 4 and 2. The step must be
    // above zero, or the loop would never move on; empty input skips the loop and leaves just
    // start and finish.
    for (qsizetype i = 0; i < bytes.size(); i += step)
        progress.feed(QByteArrayView(bytes).sliced(i, qMin(step, bytes.size() - i)));
    if (finish)
        progress.finish();
    return progress.snapshot();
}

// Feeds everything as one piece, without a plan. The 1 for empty input only keeps the step
// positive, as feedAll needs.
QString lastState(const QByteArray &bytes)
{
    return describe(feedAll(bytes, bytes.size() ? bytes.size() : 1));
}

// Two packages to build behind two stock ones, the second failing: what the stand-in
// compiler of the demo prints.
const QByteArray TwoPackages = "Init: Version: 3369\r\n"
                               "----------------------------Core - Release----------------------------\r\n"
                               "---------------------------Engine - Release---------------------------\r\n"
                               "--------------------------HelloMod - Release--------------------------\r\n"
                               "Analyzing...\r\n"
                               "Parsing HelloActor\r\n"
                               "Parsing HelloHud\r\n"
                               "Compiling HelloActor\r\n"
                               "Compiling HelloHud\r\n"
                               "Importing Defaults for HelloActor\r\n"
                               "-------------------------BrokenMod - Release--------------------------\r\n"
                               "Analyzing...\r\n"
                               "Parsing BrokenActor\r\n"
                               "Compiling BrokenActor\r\n"
                               "/g/BrokenMod/Classes/BrokenActor.uc(3) : Error, Missing ';'\r\n"
                               "Compile aborted due to errors.\r\n"
                               "Failure - 1 error(s), 0 warning(s)\r\n";

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name. The columns are fetched by name, so a name in addColumn and the
// variable in QFETCH must stay the same, and so must their types.
class TestCompileProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headings_data();
    void headings();
    void classLines_data();
    void classLines();
    void planned_countsPackagesInOrder();
    void counting_data();
    void counting();
    void withoutPlan_countUnknown();
    void chunks_anySplitGivesTheSameStates_data();
    void chunks_anySplitGivesTheSameStates();
    void longLines_keepTheNextLine();
    void changed_onlyWhenSomethingChanged();
    void elapsed_fromTheClock_frozenByFinish();
    void restart_forgetsThePreviousRun();
    void realOutput_data();
    void realOutput();
    void expectedBuilds_staleAndNewPackages();
    void ownIni_data();
    void ownIni();
};

void TestCompileProgress::headings_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("package"); // empty: not a heading

    // The rows from here to the table border are headings. A tag, a time stamp, colour codes and
    // trailing blanks may surround the dashes, the build kind after the name may be missing, and
    // the two runs of dashes may differ in length.
    QTest::newRow("UT2004, centred in 70") << QByteArray("-------------------------LumpysRPG - Release--------------------------")
                                           << QStringLiteral("LumpysRPG");
    QTest::newRow("UE2 2226 debug build") << QByteArray("--------------------Core - Debug--------------------")
                                          << QStringLiteral("Core");
    QTest::newRow("UE1, no build kind") << QByteArray("--------------------Botpack--------------------")
                                        << QStringLiteral("Botpack");
    QTest::newRow("log file tag") << QByteArray("Heading: --------------------DeusExUI--------------------")
                                  << QStringLiteral("DeusExUI");
    QTest::newRow("Log tag") << QByteArray("Log: -----Core - Release-----") << QStringLiteral("Core");
    QTest::newRow("time stamp") << QByteArray("[0012.34] Heading: --------------------Core - Release--------------------")
                                << QStringLiteral("Core");
    QTest::newRow("cut-off capture") << QByteArray("--------------------MultiMesh-------") << QStringLiteral("MultiMesh");
    QTest::newRow("trailing blanks") << QByteArray("---Core - Release---   ") << QStringLiteral("Core");
    QTest::newRow("coloured") << QByteArray("\x1b[1;31m---Core - Release---\x1b[0m") << QStringLiteral("Core");
    QTest::newRow("digits and underscores") << QByteArray("---tk_AK47 - Release---") << QStringLiteral("tk_AK47");

    // From here on the rows are near misses, which must leave the run untouched. They fix the
    // limits: dashes on both sides, at least three of them ("--Core--" is none), a single name
    // between them, and no tag other than the known ones.
    QTest::newRow("table border") << QByteArray(
        "ScriptLog: +-------------------------------------------------------------------------+")
                                  << QString();
    QTest::newRow("border without tag") << QByteArray("+--------------------------------------+") << QString();
    QTest::newRow("dashes only") << QByteArray("----------------------------------------") << QString();
    QTest::newRow("banner") << QByteArray("=======================================") << QString();
    QTest::newRow("no dashes after") << QByteArray("--------------------Core - Release") << QString();
    QTest::newRow("two dashes") << QByteArray("--Core--") << QString();
    QTest::newRow("words between dashes") << QByteArray("--- see the log above ---") << QString();
    QTest::newRow("other tag") << QByteArray("Warning: ---Core - Release---") << QString();
}

void TestCompileProgress::headings()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, package);
    const CompileProgressSnapshot s = feedAll(line + '\n', 1000);
    QCOMPARE(s.package, package);
    // Without a plan a heading only says that a package is being looked at, so the step is
    // Checking; Analyzing would need a planned package or a line that shows work on it. A line
    // that is no heading leaves the step at Starting.
    QCOMPARE(s.step, package.isEmpty() ? CompileStep::Starting : CompileStep::Checking);
}

void TestCompileProgress::classLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected"); // after a heading of Mod, which is not planned

    // The heading alone would give "checking Mod  0 @0". The first line that shows work on Mod
    // proves that it is being built, which makes it package 1; it is not done yet, so the count
    // before the @ stays 0.
    QTest::newRow("analyzing") << QByteArray("Analyzing...") << QStringLiteral("analyzing Mod  0 @1");
    QTest::newRow("parsing") << QByteArray("Parsing MyWeapon") << QStringLiteral("parsing Mod MyWeapon 0 @1");
    QTest::newRow("parsing, log file") << QByteArray("Log: Parsing IonCannonKillWarning")
                                       << QStringLiteral("parsing Mod IonCannonKillWarning 0 @1");
    QTest::newRow("compiling") << QByteArray("Compiling MyWeapon") << QStringLiteral("compiling Mod MyWeapon 0 @1");
    QTest::newRow("compiling, time stamp") << QByteArray("[0003.10] Log: Compiling MyWeapon")
                                           << QStringLiteral("compiling Mod MyWeapon 0 @1");
    QTest::newRow("defaults") << QByteArray("Log: Importing Defaults for STY_AbilityList")
                              << QStringLiteral("importing Mod STY_AbilityList 0 @1");
    QTest::newRow("class, then more words") << QByteArray("Parsing MyWeapon (2 of 9)")
                                            << QStringLiteral("parsing Mod MyWeapon 0 @1");

    // The rows from here on are not class lines, so the state stays as the heading left it, with
    // @0 because nothing has shown that Mod is being built. The words are matched in their exact
    // letter case, and what follows them must be a whole class name: "scripts..." is none.
    QTest::newRow("no class") << QByteArray("Parsing") << QStringLiteral("checking Mod  0 @0");
    QTest::newRow("not a class name") << QByteArray("Compiling scripts...") << QStringLiteral("checking Mod  0 @0");
    QTest::newRow("other tag") << QByteArray("ScriptLog: Parsing MyWeapon") << QStringLiteral("checking Mod  0 @0");
    QTest::newRow("per-package success") << QByteArray("Log: Success: Compiled 9135 line(s), 835 statement(s).")
                                         << QStringLiteral("checking Mod  0 @0");
    QTest::newRow("lower case") << QByteArray("parsing MyWeapon") << QStringLiteral("checking Mod  0 @0");
}

void TestCompileProgress::classLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    // The last argument leaves out finish, so the compared state is that of a run still going,
    // right after the line.
    QCOMPARE(describe(feedAll("---Mod - Release---\n" + line + '\n', 1000, std::nullopt, false)), expected);
}

void TestCompileProgress::planned_countsPackagesInOrder()
{
    CompileProgress progress;
    progress.start(QStringList { QStringLiteral("HelloMod"), QStringLiteral("BrokenMod") });
    QStringList states;
    // Splitting at the line feed leaves the carriage return on each line and an empty piece at the
    // end; feeding each with its line feed put back restores the bytes, plus one empty line that
    // must change nothing.
    for (const QByteArray &line : TwoPackages.split('\n')) {
        progress.feed(line + '\n');
        states.append(describe(progress.snapshot()));
    }
    progress.finish();
    states.append(describe(progress.snapshot()));
    // Many lines change nothing, such as "Analyzing..." after the heading of a planned package, so
    // repeated states are dropped. This also drops a state that comes back later, so the list
    // shows the order in which states first appear, not that none returned.
    states.removeDuplicates();
    // Core and Engine are not in the plan and pass as "checking" with @0. HelloMod is, so its
    // heading goes straight to "analyzing" as package 1 of 2. The heading of BrokenMod closes
    // HelloMod, which raises the done count to 1. BrokenMod fails, so the count stays at 1/2 to
    // the end, and finish does not raise it either.
    QCOMPARE(states,
        (QStringList {
            QStringLiteral("starting   0/2 @0"),
            QStringLiteral("checking Core  0/2 @0"),
            QStringLiteral("checking Engine  0/2 @0"),
            QStringLiteral("analyzing HelloMod  0/2 @1"),
            QStringLiteral("parsing HelloMod HelloActor 0/2 @1"),
            QStringLiteral("parsing HelloMod HelloHud 0/2 @1"),
            QStringLiteral("compiling HelloMod HelloActor 0/2 @1"),
            QStringLiteral("compiling HelloMod HelloHud 0/2 @1"),
            QStringLiteral("importing HelloMod HelloActor 0/2 @1"),
            QStringLiteral("analyzing BrokenMod  1/2 @2"),
            QStringLiteral("parsing BrokenMod BrokenActor 1/2 @2"),
            QStringLiteral("compiling BrokenMod BrokenActor 1/2 @2"),
        }));
    // The text form leaves out the running flag, so it is checked by itself.
    QVERIFY(!progress.snapshot().running);
}

void TestCompileProgress::counting_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<QString>("expected");

    // Planned names match in any letter case; the case-only duplicate UT2004 lists is
    // only loaded the second time and counts once.
    QTest::newRow("success counts the last package")
        << QByteArray("---LumpysRPG - Release---\nAnalyzing...\nParsing A\n---lumpysRPG - Release---\n"
                      "Success - 0 error(s), 11 warning(s)\n")
        << QStringList { QStringLiteral("lumpysrpg") } << QStringLiteral("checking lumpysRPG  1/1 @0");
    // The success line closes the package still open: A goes from 0/1 @1 to 1/1 @0, and the class
    // name is cleared. The step stays at "parsing", since no later line names another one.
    QTest::newRow("success right after a class line")
        << QByteArray("---A---\nParsing X\nSuccess - 0 error(s), 0 warning(s)\n") << QStringList { QStringLiteral("A") }
        << QStringLiteral("parsing A  1/1 @0");
    // B was expected to be only loaded but is built; A was expected to be built but its
    // compiled file was there after all: it is passed, and counts as done.
    QTest::newRow("an unplanned build grows the total")
        << QByteArray("---A---\n---B---\nAnalyzing...\nParsing X\n---C---\nParsing Y\n")
        << QStringList { QStringLiteral("A"), QStringLiteral("C") } << QStringLiteral("parsing C Y 2/3 @3");
    // A package met again, with class lines this time, is one already counted.
    QTest::newRow("a package met twice counts once")
        << QByteArray("---A---\nAnalyzing...\nParsing X\n---B---\nAnalyzing...\nParsing Y\n---A---\nParsing Z\n"
                      "Success - 0 error(s), 0 warning(s)\n")
        << QStringList { QStringLiteral("A"), QStringLiteral("B") } << QStringLiteral("parsing A  2/2 @0");
}

void TestCompileProgress::counting()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, plan);
    QFETCH(QString, expected);
    // Byte by byte, in fours and in one piece: how the output was cut must not show in the count.
    for (qsizetype step : { qsizetype(1), qsizetype(4), output.size() })
        QCOMPARE(describe(feedAll(output, step, plan)), expected);
}

void TestCompileProgress::withoutPlan_countUnknown()
{
    const QByteArray output = "---Core---\n---A---\nAnalyzing...\nParsing X\n---B---\nParsing Y\n---Engine---\n";
    // A and B each have a line that shows work, and each is closed by the next heading, which
    // makes 2 done. Core and Engine are headings only, so they are never counted, and @0 says that
    // Engine is not being built.
    const CompileProgressSnapshot s = feedAll(output, 2);
    QVERIFY(!s.countKnown);
    QCOMPARE(describe(s), QStringLiteral("checking Engine  2 @0"));
    QCOMPARE(describe(feedAll(QByteArray(), 1)), QStringLiteral("starting   0 @0"));
}

void TestCompileProgress::chunks_anySplitGivesTheSameStates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The replacement works on a copy, because the shared sample is constant.
    const QByteArray lf = QByteArray(TwoPackages).replace("\r\n", "\n");
    QTest::newRow("8-bit, CR LF") << TwoPackages;
    QTest::newRow("8-bit, LF") << lf;
    // A carriage return with no line feed after it has to end a line as well.
    QTest::newRow("8-bit, lone CR") << QByteArray(lf).replace('\n', '\r');
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + TwoPackages;
    QTest::newRow("UTF-16LE with mark") << utf16(TwoPackages, QStringConverter::Utf16LE, true);
    // With no mark in front, the encoding has to be recognised from the bytes, even when the first
    // piece is a single byte.
    QTest::newRow("UTF-16LE without mark") << utf16(TwoPackages, QStringConverter::Utf16LE, false);
    QTest::newRow("UTF-16BE with mark") << utf16(TwoPackages, QStringConverter::Utf16BE, true);
    QTest::newRow("UTF-16BE without mark") << utf16(TwoPackages, QStringConverter::Utf16BE, false);
    // The two bytes cut off are put straight back by the text added, so this is the whole sample
    // followed by a heading that no line end closes. Only finish can tell that this last line is
    // complete.
    QTest::newRow("no line end at the end") << TwoPackages.chopped(2) + "\r\n---Last---";
}

void TestCompileProgress::chunks_anySplitGivesTheSameStates()
{
    QFETCH(QByteArray, bytes);
    // One plan serves every row, so the total is 3 even in the rows where Last is never printed.
    const QStringList plan { QStringLiteral("HelloMod"), QStringLiteral("BrokenMod"), QStringLiteral("Last") };
    // The result of feeding everything at once is the measure for the splits below.
    const QString whole = describe(feedAll(bytes, bytes.size(), plan));
    // Checks the measure itself first; otherwise a reader that understood nothing would pass by
    // being wrong in the same way for each split. The first text is the end of the sample, the
    // second the end of the row with the extra heading.
    QVERIFY2(whole.startsWith(QLatin1String("compiling BrokenMod BrokenActor 1/3 @2"))
            || whole == QLatin1String("analyzing Last  2/3 @3"),
        qPrintable(whole));
    // The odd steps cut UTF-16 units in half, and the small ones also part a byte order mark or a
    // carriage return from its line feed.
    for (qsizetype step : { 1, 2, 3, 7, 64 })
        QCOMPARE(describe(feedAll(bytes, step, plan)), whole);
}

void TestCompileProgress::longLines_keepTheNextLine()
{
    // Far longer than any heading. Whatever is dropped of such a line, reading must pick up again
    // right after its line end, so that the heading behind it is still seen.
    const QByteArray longLine = "Log: " + QByteArray(100000, 'x');
    QCOMPARE(lastState(longLine + "\n---Mod---\n"), QStringLiteral("checking Mod  0 @0"));
    // A long line that starts like a heading is none: its end is not seen.
    QCOMPARE(lastState("---Mod---" + QByteArray(600, ' ') + "x---\n"), QStringLiteral("starting   0 @0"));
    // A run of dashes without a name is no heading at any length.
    QCOMPARE(lastState(QByteArray(5000, '-') + "\n"), QStringLiteral("starting   0 @0"));
}

void TestCompileProgress::changed_onlyWhenSomethingChanged()
{
    ManualClock clock;
    CompileProgress progress(nullptr, clock.clock());
    QSignalSpy changed(&progress, &CompileProgress::changed);
    // Starting counts as a change and gives the first signal, before any output has come.
    progress.start(QStringList { QStringLiteral("Mod") });
    QCOMPARE(changed.size(), 1);
    // The second line is cut in the middle of a word; its rest comes with a later piece. Neither
    // line means anything to the progress, so no signal may follow.
    progress.feed("Log: Bound to Core.dll\nInit: Object sub");
    clock.now += 5000; // time alone changes nothing
    // An empty piece must be accepted, and it must not report the time that has passed.
    progress.feed("");
    QCOMPARE(changed.size(), 1);
    QStringList reported;
    // Records the state at the moment of each signal, not just the number of signals. It is
    // connected after start, so that first signal is missing from the list.
    connect(&progress, &CompileProgress::changed, this, [&] { reported.append(describe(progress.snapshot())); });
    progress.feed("system initialized\nAnalyzing...\nParsing A\nParsing B\n"); // many changes, one signal
    // Class lines ahead of any heading set the step and the class, but there is no package to
    // count: the package is empty and the place stays 0.
    QCOMPARE(reported, QStringList { QStringLiteral("parsing  B 0/1 @0") });
    reported.clear();
    // Each package to build is reported as it starts, even within one piece of output;
    // the class lines after it once, at the piece's end.
    progress.feed("---Mo");
    // Completes the heading begun above. Mod is planned, so it is reported at once as 1 of 1.
    // Other is not planned; its heading closes Mod, and "Parsing C" shows that it is built after
    // all, which raises the total to 2 and gives the second signal. Last is only a heading: it
    // closes Other, and 2/2 @0 is reported at the end of the piece.
    progress.feed("d---\nAnalyzing...\nParsing A\nParsing B\n---Other---\nParsing C\n---Last---\n");
    QCOMPARE(reported,
        (QStringList { QStringLiteral("analyzing Mod  0/1 @1"), QStringLiteral("parsing Other C 1/2 @2"),
            QStringLiteral("checking Last  2/2 @0") }));
    // The line feed that belongs to a carriage return in the piece before must not count as a
    // change.
    progress.feed("Log: Bound to Core.dll\r");
    progress.feed("\n");
    QCOMPARE(reported.size(), 3);
    // The end of the run is a change of its own, as running turns false; a second finish changes
    // nothing and stays silent.
    progress.finish();
    QCOMPARE(reported.size(), 4);
    progress.finish();
    progress.feed("---More---\nParsing D\n"); // after the end nothing is read
    QCOMPARE(reported.size(), 4);
    QCOMPARE(progress.snapshot().package, QStringLiteral("Last"));
}

void TestCompileProgress::elapsed_fromTheClock_frozenByFinish()
{
    ManualClock clock;
    CompileProgress progress(nullptr, clock.clock());
    // Before start there is no time to count from, so the result is 0 although the clock already
    // reads 1000.
    QCOMPARE(progress.snapshot().elapsedMs, 0);
    progress.start(std::nullopt);
    QCOMPARE(progress.snapshot().elapsedMs, 0);
    clock.now += 42500;
    // The clock now reads 43500, and 43500 - 1000 is the time since start.
    QCOMPARE(progress.snapshot().elapsedMs, 42500);
    QVERIFY(progress.snapshot().running);
    progress.finish();
    // A minute passes after the end. The time was fixed by finish, so a result left on show does
    // not go on counting.
    clock.now += 60000;
    QCOMPARE(progress.snapshot().elapsedMs, 42500);
    QVERIFY(!progress.snapshot().running);
}

void TestCompileProgress::restart_forgetsThePreviousRun()
{
    ManualClock clock;
    CompileProgress progress(nullptr, clock.clock());
    progress.start(QStringList { QStringLiteral("A") });
    // Leaves as much behind as a run can: UTF-16 recognised, a last line without its end, a
    // package under way and time on the clock. A start that kept any of it would misread the 8-bit
    // output of the second run or count from the wrong moment.
    progress.feed(utf16("---A---\nParsing X", QStringConverter::Utf16LE, true));
    clock.now += 3000;
    progress.finish();
    progress.start(QStringList { QStringLiteral("B"), QStringLiteral("C") });
    QCOMPARE(describe(progress.snapshot()), QStringLiteral("starting   0/2 @0"));
    QCOMPARE(progress.snapshot().elapsedMs, 0);
    progress.feed("---B---\nParsing Y\n"); // 8-bit this time
    QCOMPARE(describe(progress.snapshot()), QStringLiteral("parsing B Y 0/2 @1"));
}

void TestCompileProgress::realOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("plan"); // "-" alone: no plan
    QTest::addColumn<QString>("expected");

    // A table column of lists has no way to say "no list", and an empty list is a plan in its own
    // right, so a list holding just a dash stands for it.
    const QStringList none { QStringLiteral("-") };
    QTest::newRow("UT2004 console, 11 warnings")
        << QStringLiteral("stdout/ut2004_v3369_lumpys_stdout_11warnings_2c51b15.log")
        << QStringList { QStringLiteral("LumpysRPG") } << QStringLiteral("checking lumpysRPG  1/1 @0");
    QTest::newRow("UT2004 log, 11 warnings") << QStringLiteral("logs/ut2004_v3369_lumpys_success_11warnings_2c51b15.log") << none
                                             << QStringLiteral("checking lumpysRPG  1 @0");
    QTest::newRow("UT2004 log, 3 warnings") << QStringLiteral("logs/ut2004_v3369_lumpys_success_3warnings_484e35a.log") << none
                                            << QStringLiteral("checking tk_HolyHandGrenade  1 @0");
    QTest::newRow("UT2004 console, failed") << QStringLiteral("stdout/ut2004_v3369_lumpys_stdout_fail_5b31cc3.log")
                                            << QStringList { QStringLiteral("LumpysInvasion") }
                                            << QStringLiteral("compiling LumpysInvasion LumpysInvasion 0/1 @1");
    QTest::newRow("UE2 3016, failed in Engine")
        << QStringLiteral("logs/ue2_l2based_v3016_deadz_fail_1error.log")
        << QStringList { QStringLiteral("Core"), QStringLiteral("Engine") } << QStringLiteral("compiling Engine GameInfo 1/2 @2");
    QTest::newRow("UE2 2226, defaults last")
        << QStringLiteral("logs/hp3_ue2_v2226_success_EXCERPT.log") << none << QStringLiteral("importing Engine  2 @0");
    // The plan is given but empty: the total is known and is zero, hence "0/0" where the rows
    // without a plan show a single number.
    QTest::newRow("Unreal II debug build") << QStringLiteral("logs/unreal2xmp_v2226_ucc_success_debug_updates_EXCERPT.log")
                                           << QStringList() << QStringLiteral("checking Pawns  0/0 @0");
    QTest::newRow("Deus Ex") << QStringLiteral("logs/deusex_v1100_ucc_success_DXController_EXCERPT.log")
                             << QStringList { QStringLiteral("DXController") }
                             << QStringLiteral("compiling DXController  1/1 @0");
    QTest::newRow("UT99 469, cut off") << QStringLiteral("stdout/ut99_v469d_linux_System64_ucc-bin_make_stdout_PARTIAL.txt")
                                       << none << QStringLiteral("checking MultiMesh  0 @0");
    QTest::newRow("UT99, no Classes folder")
        << QStringLiteral("stdout/ut99_ucc_make_missing_classes_dir_stdout.txt") << QStringList { QStringLiteral("Botpack") }
        << QStringLiteral("analyzing Botpack  0/1 @1");
    QTest::newRow("UT99 469c log, UTF-8 mark")
        << QStringLiteral("logs/ut99_v469c_editor_log_utf8bom_spaces_path.log") << none << QStringLiteral("starting   0 @0");
}

void TestCompileProgress::realOutput()
{
    QFETCH(QString, name);
    QFETCH(QStringList, plan);
    QFETCH(QString, expected);
    KELVO_REQUIRE_REALWORLD(name);
    const QByteArray bytes = TestSupport::readBytes(TestSupport::realWorldDir() + u'/' + name);
    // Turns the dash back into a missing plan; each other list, the empty one included, is passed
    // on as it is.
    const std::optional<QStringList> given = plan == QStringList { QStringLiteral("-") } ? std::nullopt : std::optional(plan);
    // Small odd pieces, pieces the size of a common read buffer, and the whole file at once must
    // all end in the same state.
    for (qsizetype step : { qsizetype(7), qsizetype(4096), bytes.size() })
        QCOMPARE(describe(feedAll(bytes, step, given)), expected);
    // The same output as a compiler that writes UTF-16 gives it.
    QCOMPARE(describe(feedAll(utf16(bytes, QStringConverter::Utf16LE, true), 333, given)), expected);
}

void TestCompileProgress::expectedBuilds_staleAndNewPackages()
{
    QTemporaryDir dir;
    // The compiled file of MyMod has its name in other letters, and Stale has only a backup, which
    // does not count as compiled.
    for (const char *name : { "Core.u", "Engine.u", "MYMOD.u", "Other.u", "Stale.u.backup" })
        TestSupport::writeBytes(dir.filePath(QLatin1String(name)), "x");
    const QStringList list { QStringLiteral("Core"), QStringLiteral("Engine"), QStringLiteral("MyMod"), QStringLiteral("NewMod"),
        QStringLiteral("Other"), QStringLiteral("Stale"), QStringLiteral("newmod") };
    // Ticked: rebuilt though compiled; not compiled: built though not ticked; each once.
    QCOMPARE(expectedBuilds(list, { QStringLiteral("mymod") }, dir.path()),
        (QStringList { QStringLiteral("MyMod"), QStringLiteral("NewMod"), QStringLiteral("Stale") }));
    // With nothing ticked, just the packages without a compiled file are left. MyMod drops out
    // because MYMOD.u is found for it, and "newmod" is the same package as NewMod, listed once.
    QCOMPARE(expectedBuilds(list, {}, dir.path()), (QStringList { QStringLiteral("NewMod"), QStringLiteral("Stale") }));
    // A ticked package that is not listed is not built.
    QCOMPARE(expectedBuilds({ QStringLiteral("Core") }, { QStringLiteral("Gone") }, dir.path()), QStringList {});
    // In a folder that does not exist nothing is compiled, so each listed package has to be built:
    // seven names, of which NewMod and newmod are one.
    QCOMPARE(expectedBuilds(list, list, dir.filePath(QStringLiteral("missing"))).size(), 6);
}

void TestCompileProgress::ownIni_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("ownIni");
    // The option counts only at the start of a parameter, with or without a dash and in any letter
    // case. That is why "userini=" is not taken for it although it ends in the same letters, and
    // why the quotes around a name with a blank have to be removed first.
    QTest::newRow("none") << QStringLiteral("-silent") << false;
    QTest::newRow("ini=") << QStringLiteral("-silent ini=make.ini") << true;
    QTest::newRow("-INI=, quoted") << QStringLiteral("\"-INI=My Make.ini\"") << true;
    QTest::newRow("userini= is another option") << QStringLiteral("userini=User2.ini") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCompileProgress::ownIni()
{
    QFETCH(QString, params);
    QFETCH(bool, ownIni);
    QCOMPARE(paramsNameOwnIni(params), ownIni);
}

// Needs no display, as this main creates a QCoreApplication only. The moc file is included below
// because the class with Q_OBJECT lives in this source file, and it must come after the class
// definition.
QTEST_GUILESS_MAIN(TestCompileProgress)
#include "tst_compileprogress.moc"
