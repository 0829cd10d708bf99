/*
 * Runs tables of inputs through the compile-reporting functions and compares their results and
 * texts. Diagnostic rows, hand-made or parsed from a real log, are counted, and the counts
 * together with the run's success flag give a CompileResult. That result then drives the summary
 * row and the closing message, while a progress snapshot drives the status line. Qt Test calls a
 * slot once per row of the table built by the slot with the same name plus "_data", so a pair must
 * be renamed together. Default-constructed UiText objects give the built-in English that the
 * language files are compared with.
 */
#include "compiler/CompileProgress.h"
#include "compiler/CompileRun.h"
#include "compiler/CompileSummary.h"
#include "compiler/CompileTexts.h"
#include "compiler/LogParser.h"
#include "core/Language.h"
#include "core/LineFile.h"
#include "core/UiText.h"
#include "support/TestSupport.h"

#include <QtTest>

// QFETCH and addColumn carry values in a QVariant, so these types must be known to the meta-type
// system before a table uses them. Registering ErrorRow is what makes QList<ErrorRow> usable as a
// column too.
Q_DECLARE_METATYPE(CompileResult)
Q_DECLARE_METATYPE(CompileProgressSnapshot)
Q_DECLARE_METATYPE(ErrorRow)

namespace {

// With the default arguments this gives a row without a location, which matters because a warning
// is counted by its location while an error is not.
ErrorRow row(const char *type, const char *file = "", const char *line = "")
{
    // Filled by position: line, type, message, file. This differs from the parameter order, so a
    // reordering of the fields in ErrorRow would silently mix up the strings.
    return { QLatin1String(line), QLatin1String(type), QStringLiteral("message"), QLatin1String(file) };
}

// In the counts text the first %s receives the errors and the second the warnings.
const SummaryTexts Texts { QStringLiteral("Failed"), QStringLiteral("Done"), QStringLiteral("Done with warnings"),
    QStringLiteral("%s error(s), %s warning(s)") };

// The directory macro must expand to a string literal, because it is joined with "/" and wrapped
// by QStringLiteral at compile time.
UiText languageFile(const QString &name)
{
    UiText ui;
    loadLanguageFile(ui, QStringLiteral(KELVO_BIN_DIR "/") + name);
    return ui;
}

// Pass known as false when the total can't be shown; the status line then leaves out the "(2 of
// 3)" part whatever current holds.
CompileProgressSnapshot snapshot(
    CompileStep step, const char *package, const char *className, int current, int total, bool known, qint64 elapsedMs)
{
    CompileProgressSnapshot s;
    s.step = step;
    s.package = QLatin1String(package);
    s.className = QLatin1String(className);
    s.current = current;
    s.total = total;
    s.countKnown = known;
    s.elapsedMs = elapsedMs;
    return s;
}

} // namespace

class TestCompileSummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void counts_data();
    void counts();
    void realLogs_countAsTheCompilerDoes_data();
    void realLogs_countAsTheCompilerDoes();
    void summaryRow_data();
    void summaryRow();
    void placeholders_data();
    void placeholders();
    void elapsed_data();
    void elapsed();
    void status_data();
    void status();
    void status_inEveryLanguage();
    void outcome_data();
    void outcome();
    void requestTexts_fallBackToEnglish();
};

void TestCompileSummary::counts_data()
{
    // Values in a row must follow the order of these columns and match their types exactly, since
    // Qt Test checks the type of each value as it is streamed in.
    QTest::addColumn<QList<ErrorRow>>("rows");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<bool>("success");
    QTest::addColumn<CompileResult>("result");

    QTest::newRow("nothing") << QList<ErrorRow> {} << 0 << 0 << true << CompileResult::Succeeded;
    // A row with an empty type is neither an error nor a warning, so the summary row shown among
    // the diagnostics does not change the counts.
    QTest::newRow("summary row only") << QList<ErrorRow> { row("") } << 0 << 0 << true << CompileResult::Succeeded;
    // The type is matched without regard to case, and two warnings at the same file and line are
    // not merged: both count, giving 2.
    QTest::newRow("located warnings") << QList<ErrorRow> { row("Warning", "A.uc", "4"), row("warning", "A.uc", "4"), row("") }
                                      << 0 << 2 << true << CompileResult::SucceededWithWarnings;
    // A warning counts only when it has both a file and a line. These three lack one or both, so
    // the count stays 0 and the result is a plain success.
    QTest::newRow("a note is no warning") << QList<ErrorRow> { row("Warning"), row("Warning", "", "3"), row("Warning", "A.uc") }
                                          << 0 << 0 << true << CompileResult::Succeeded;
    // Errors need no location: "Error", "Critical" and the lower-case "error" make 3, although two
    // of them have no file. The located warning adds 1 but cannot soften the failure.
    QTest::newRow("errors of every kind") << QList<ErrorRow> { row("Error", "A.uc", "1"), row("Critical"), row("error"),
        row("Warning", "B.uc", "2") } << 3 << 1
                                          << false << CompileResult::Failed;
    // A run can fail for reasons outside the log: its rows count, the result follows the run.
    QTest::newRow("failed without rows") << QList<ErrorRow> { row("") } << 0 << 0 << false << CompileResult::Failed;
}

void TestCompileSummary::counts()
{
    QFETCH(QList<ErrorRow>, rows);
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(bool, success);
    QFETCH(CompileResult, result);
    const DiagnosticCounts counts = countDiagnostics(rows);
    QCOMPARE(counts.errors, errors);
    QCOMPARE(counts.warnings, warnings);
    // The success flag decides between failure and success; the counts only separate a plain
    // success from one with warnings.
    QCOMPARE(compileResultOf(success, counts), result);
}

void TestCompileSummary::realLogs_countAsTheCompilerDoes_data()
{
    // Each log ends with the compiler's own "Success/Failure - N error(s), M warning(s)".
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<CompileResult>("result");
    QTest::newRow("UT2004, 11 warnings") << QStringLiteral("logs/ut2004_v3369_lumpys_success_11warnings_2c51b15.log") << 0 << 11
                                         << CompileResult::SucceededWithWarnings;
    QTest::newRow("UT2004, 3 warnings") << QStringLiteral("logs/ut2004_v3369_lumpys_success_3warnings_484e35a.log") << 0 << 3
                                        << CompileResult::SucceededWithWarnings;
    QTest::newRow("UT2004 console, 11 warnings") << QStringLiteral("stdout/ut2004_v3369_lumpys_stdout_11warnings_2c51b15.log")
                                                 << 0 << 0 << CompileResult::Succeeded; // the console has no "Warning:" tags
    QTest::newRow("UT2004, 1 error") << QStringLiteral("logs/ut2004_v3369_lumpys_fail_1error_5b31cc3.log") << 1 << 0
                                     << CompileResult::Failed;
    // The 75 notes must not show up as warnings, so only the single error is expected in the
    // counts.
    QTest::newRow("UE2 3016, 1 error, 75 notes")
        << QStringLiteral("logs/ue2_l2based_v3016_deadz_fail_1error.log") << 1 << 0 << CompileResult::Failed;
    QTest::newRow("UE2 2226, notes only") << QStringLiteral("logs/hp3_ue2_v2226_success_EXCERPT.log") << 0 << 0
                                          << CompileResult::Succeeded;
    QTest::newRow("Deus Ex, notes only") << QStringLiteral("logs/deusex_v1100_ucc_success_DXController_EXCERPT.log") << 0 << 0
                                         << CompileResult::Succeeded;
}

void TestCompileSummary::realLogs_countAsTheCompilerDoes()
{
    QFETCH(QString, name);
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(CompileResult, result);
    KELVO_REQUIRE_REALWORLD(name);
    QList<ErrorRow> rows;
    // The parser appends to rows and returns whether the log reports success. The two short texts
    // passed in are never compared; only the counts and the result matter here.
    const bool success = parseCompilerLog(
        LineFile::read(TestSupport::realWorldDir() + u'/' + name).lines, QStringLiteral("F"), QStringLiteral("S"), rows);
    const DiagnosticCounts counts = countDiagnostics(rows);
    QCOMPARE(counts.errors, errors);
    QCOMPARE(counts.warnings, warnings);
    QCOMPARE(compileResultOf(success, counts), result);
}

void TestCompileSummary::summaryRow_data()
{
    QTest::addColumn<CompileResult>("result");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("withCounts");
    QTest::addColumn<QString>("expected");

    // Only the first line is handed to the summary. What follows its comma, leading space
    // included, is appended after ", ", which is why the expected texts have two spaces before the
    // date.
    const QStringList log { QStringLiteral("Log: Log file open, 01/02/25 10:00:00"),
        QStringLiteral("Log: Success - 0 error(s), 0 warning(s)") };
    QTest::newRow("plain success") << CompileResult::Succeeded << 0 << 0 << log << false
                                   << QStringLiteral("Done,  01/02/25 10:00:00");
    // Without a counts text the warnings wording is not used either, so 2 warnings still read as
    // "Done".
    QTest::newRow("plain, warnings") << CompileResult::SucceededWithWarnings << 0 << 2 << log << false
                                     << QStringLiteral("Done,  01/02/25 10:00:00");
    QTest::newRow("plain failure") << CompileResult::Failed << 1 << 0 << log << false
                                   << QStringLiteral("Failed,  01/02/25 10:00:00");
    QTest::newRow("success, counted") << CompileResult::Succeeded << 0 << 0 << log << true
                                      << QStringLiteral("Done: 0 error(s), 0 warning(s),  01/02/25 10:00:00");
    QTest::newRow("warnings, counted") << CompileResult::SucceededWithWarnings << 0 << 11 << log << true
                                       << QStringLiteral("Done with warnings: 0 error(s), 11 warning(s),  01/02/25 10:00:00");
    QTest::newRow("failure, counted") << CompileResult::Failed << 2 << 3 << log << true
                                      << QStringLiteral("Failed: 2 error(s), 3 warning(s),  01/02/25 10:00:00");
    // With no first line there is no time to append, but the separator stays, so the expected text
    // ends in a comma and a space.
    QTest::newRow("no log") << CompileResult::Failed << 1 << 0 << QStringList() << true
                            << QStringLiteral("Failed: 1 error(s), 0 warning(s), ");
}

void TestCompileSummary::summaryRow()
{
    QFETCH(CompileResult, result);
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(QStringList, log);
    QFETCH(bool, withCounts);
    QFETCH(QString, expected);
    SummaryTexts texts = Texts;
    // An empty counts text is what selects the plain form without numbers.
    if (!withCounts)
        texts.counts.clear();
    // Calling first() on an empty list is not allowed, so the "no log" row passes an empty string
    // instead.
    const QString firstLine = log.isEmpty() ? QString() : log.first();
    QCOMPARE(summaryRowText(result, { errors, warnings }, firstLine, texts), expected);
    // Without its own text a success with warnings says what a success says.
    texts.successWarnings.clear();
    // Limited to the counted form because the plain form already says "Done". For 11 warnings the
    // text becomes "Done: 0 error(s), 11 warning(s)" plus the time. The expected text is copied
    // first since replace() changes the string it is called on.
    if (result == CompileResult::SucceededWithWarnings && withCounts)
        QCOMPARE(summaryRowText(result, { errors, warnings }, firstLine, texts),
            QString(expected).replace(QLatin1String("Done with warnings"), QLatin1String("Done")));
}

void TestCompileSummary::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in order") << QStringLiteral("(%s of %s)") << QStringList { QStringLiteral("2"), QStringLiteral("3") }
                              << QStringLiteral("(2 of 3)");
    QTest::newRow("either case") << QStringLiteral("%S/%s") << QStringList { QStringLiteral("a"), QStringLiteral("b") }
                                 << QStringLiteral("a/b");
    // A placeholder without a value stays in the text rather than being blanked.
    QTest::newRow("fewer values") << QStringLiteral("%s %s") << QStringList { QStringLiteral("a") } << QStringLiteral("a %s");
    QTest::newRow("more values") << QStringLiteral("%s") << QStringList { QStringLiteral("a"), QStringLiteral("b") }
                                 << QStringLiteral("a");
    // Inserted values must not be scanned again. Replacing the first %s over and over would put
    // "b" into the value just inserted and give "b and %s".
    QTest::newRow("value holding a placeholder")
        << QStringLiteral("%s and %s") << QStringList { QStringLiteral("%s"), QStringLiteral("b") } << QStringLiteral("%s and b");
}

void TestCompileSummary::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(fillPlaceholders(text, values), expected);
}

void TestCompileSummary::elapsed_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00");
    // Milliseconds are cut off, not rounded: 999 ms is still 0:00, and 42500 ms below is 0:42.
    QTest::newRow("below a second") << qint64(999) << QStringLiteral("0:00");
    QTest::newRow("42 s") << qint64(42500) << QStringLiteral("0:42");
    QTest::newRow("12 min") << qint64((12 * 60 + 5) * 1000) << QStringLiteral("12:05");
    // 3723 seconds. Once there are hours, the minutes are padded to two digits; without hours they
    // are not, as in "0:42".
    QTest::newRow("hours") << qint64((3600 + 2 * 60 + 3) * 1000) << QStringLiteral("1:02:03");
    // A negative time is shown as zero instead of with a minus sign.
    QTest::newRow("negative") << qint64(-5000) << QStringLiteral("0:00");
}

void TestCompileSummary::elapsed()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(elapsedText(ms), text);
}

void TestCompileSummary::status_data()
{
    QTest::addColumn<CompileProgressSnapshot>("progress");
    QTest::addColumn<QString>("text");
    const QString dot = QStringLiteral(" \u00b7 ");
    // The count is known here but not shown, since it belongs to the "Compiling" text, which this
    // step does not use.
    QTest::newRow("starting") << snapshot(CompileStep::Starting, "", "", 0, 3, true, 3000)
                              << QStringLiteral("Starting the compiler") + dot + QStringLiteral("0:03");
    QTest::newRow("checking") << snapshot(CompileStep::Checking, "Engine", "", 0, 3, true, 5000)
                              << QStringLiteral("Checking Engine") + dot + QStringLiteral("0:05");
    // Analyzing has no class to name, so its step text stands alone between the package and the
    // time.
    QTest::newRow("analyzing") << snapshot(CompileStep::Analyzing, "MyMod", "", 1, 3, true,
        6000) << QStringLiteral("Compiling MyMod (1 of 3)") + dot + QStringLiteral("Analyzing") + dot + QStringLiteral("0:06");
    QTest::newRow("parsing") << snapshot(CompileStep::Parsing, "MyMod", "MyWeapon", 2, 3, true, 42000)
                             << QStringLiteral("Compiling MyMod (2 of 3)") + dot + QStringLiteral("Parsing MyWeapon") + dot
            + QStringLiteral("0:42");
    QTest::newRow("compiling a class") << snapshot(CompileStep::Compiling, "MyMod", "MyWeapon", 2, 3, true, 42000)
                                       << QStringLiteral("Compiling MyMod (2 of 3)") + dot + QStringLiteral("Compiling MyWeapon")
            + dot + QStringLiteral("0:42");
    QTest::newRow("defaults") << snapshot(CompileStep::ImportingDefaults, "MyMod", "MyWeapon", 2, 3, true, 42000)
                              << QStringLiteral("Compiling MyMod (2 of 3)") + dot
            + QStringLiteral("Importing defaults for MyWeapon") + dot + QStringLiteral("0:42");
    QTest::newRow("count unknown") << snapshot(CompileStep::Parsing, "MyMod", "MyWeapon", 2, 0, false,
        61000) << QStringLiteral("Compiling MyMod") + dot + QStringLiteral("Parsing MyWeapon") + dot + QStringLiteral("1:01");
    // An empty class name drops the step part, and a current of 0 drops the count even though the
    // total is known.
    QTest::newRow("after the last line") << snapshot(CompileStep::Parsing, "MyMod", "", 0, 1, true, 1000)
                                         << QStringLiteral("Compiling MyMod") + dot + QStringLiteral("0:01");
    // Without a package the line starts directly with the class part.
    QTest::newRow("class before any heading") << snapshot(CompileStep::Parsing, "", "MyWeapon", 0, 0, false, 1000)
                                              << QStringLiteral("Parsing MyWeapon") + dot + QStringLiteral("0:01");
}

void TestCompileSummary::status()
{
    QFETCH(CompileProgressSnapshot, progress);
    QFETCH(QString, text);
    QCOMPARE(progressStatusText(progress, UiText()), text);
    // A language file written before these texts existed still gives them, in English.
    UiText old;
    old.setLoaded(true);
    QCOMPARE(progressStatusText(progress, old), text);
    // Without the class: what kelvo-make prints once per package.
    const QString dot = QStringLiteral(" \u00b7 ");
    QString packageOnly = text;
    // Relies on the enum order: Starting and Checking come before Analyzing and have no class part
    // to remove. For the rest the first and last sections are kept, so "Compiling MyMod (2 of 3) ·
    // Parsing MyWeapon · 0:42" becomes "Compiling MyMod (2 of 3) · 0:42". With no package only the
    // time is left.
    if (progress.step >= CompileStep::Analyzing)
        packageOnly = progress.package.isEmpty() ? text.section(dot, -1) : text.section(dot, 0, 0) + dot + text.section(dot, -1);
    QCOMPARE(progressStatusText(progress, UiText(), false), packageOnly);
}

void TestCompileSummary::status_inEveryLanguage()
{
    const CompileProgressSnapshot p = snapshot(CompileStep::Parsing, "MyMod", "MyWeapon", 2, 3, true, 42000);
    QCOMPARE(progressStatusText(p, languageFile(QStringLiteral("kelvo.det"))),
        QStringLiteral("Kompiliere MyMod (2 von 3) \u00b7 Lese MyWeapon \u00b7 0:42"));
    // The English file must agree with the texts built into the program, so a change to one of
    // these texts has to be made in both places.
    QCOMPARE(progressStatusText(p, languageFile(QStringLiteral("kelvo.int"))), progressStatusText(p, UiText()));
    // These languages are not compared word for word, so their wording can change freely as long
    // as the names and numbers appear and no placeholder is left over.
    for (const char *file : { "kelvo.est", "kelvo.frt", "kelvo.itt" }) {
        const QString text = progressStatusText(p, languageFile(QLatin1String(file)));
        QVERIFY2(text.contains(QLatin1String("MyMod")) && text.contains(QLatin1String("MyWeapon")) && text.contains(u'2')
                && text.contains(u'3'),
            qPrintable(text));
        // Case is ignored because fillPlaceholders also accepts %S.
        QVERIFY2(!text.contains(QLatin1String("%s"), Qt::CaseInsensitive), qPrintable(text));
    }
}

void TestCompileSummary::outcome_data()
{
    QTest::addColumn<CompileResult>("result");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QStringList>("restored");
    QTest::addColumn<QString>("text");
    QTest::newRow("clean success") << CompileResult::Succeeded << false << QStringList()
                                   << QStringLiteral("The packages were compiled without errors.");
    QTest::newRow("warnings") << CompileResult::SucceededWithWarnings << false << QStringList()
                              << QStringLiteral("The packages were compiled with 4 warning(s).");
    QTest::newRow("failed") << CompileResult::Failed << false << QStringList()
                            << QStringLiteral("Compile failed: 2 error(s), 4 warning(s).");
    // Restored packages are joined with ", " and appended as a second sentence after the failure
    // text.
    QTest::newRow("failed, restored")
        << CompileResult::Failed << false << QStringList { QStringLiteral("ModA"), QStringLiteral("ModB") }
        << QStringLiteral("Compile failed: 2 error(s), 4 warning(s). The last good compiled file was put back for: ModA, ModB.");
    // Being stopped takes precedence over the failed result: the text gives no counts, but the
    // restored package is still named.
    QTest::newRow("stopped, restored") << CompileResult::Failed << true << QStringList { QStringLiteral("ModA") }
                                       << QStringLiteral(
                                              "The compile was stopped. The last good compiled file was put back for: ModA.");
}

void TestCompileSummary::outcome()
{
    QFETCH(CompileResult, result);
    QFETCH(bool, stopped);
    QFETCH(QStringList, restored);
    QFETCH(QString, text);
    CompileOutcome o;
    o.result = result;
    // Derived from the result so that the two fields cannot contradict each other in a row.
    o.success = result != CompileResult::Failed;
    o.stopped = stopped;
    o.restored = restored;
    // The same 2 errors and 4 warnings are set for every row, so the expected texts show which
    // counts are used: none for a clean success, only the 4 for warnings, both for a failure.
    o.counts = { 2, 4 };
    QCOMPARE(outcomeText(o, UiText()), text);
    QCOMPARE(outcomeText(o, languageFile(QStringLiteral("kelvo.int"))), text);
}

void TestCompileSummary::requestTexts_fallBackToEnglish()
{
    CompileRequest german;
    setCompileTexts(german, languageFile(QStringLiteral("kelvo.det")));
    QCOMPARE(german.msgFailure, QStringLiteral("Kompilieren fehlgeschlagen (siehe die Fehler oben)"));
    // The template is handed to the request with its placeholders unfilled; the numbers go in
    // later, errors first.
    QCOMPARE(german.msgCounts, QStringLiteral("%s Fehler, %s Warnung(en)"));

    UiText old; // a language file that knows only the original texts
    old.setLoaded(true);
    // Only this key is set, so the checks below show that the fallback works text by text: the
    // known one is kept and the others come out in English.
    old.set(UiText::key(Msg::CompileFailed), QStringLiteral("Echec"));
    CompileRequest r;
    setCompileTexts(r, old);
    QCOMPARE(r.msgFailure, QStringLiteral("Echec"));
    QCOMPARE(r.msgSuccess, UiText::defaultText(Msg::CompileSucceeded));
    QCOMPARE(r.msgSuccessWarnings, QStringLiteral("Compile finished with warnings"));
    QCOMPARE(r.msgCounts, QStringLiteral("%s error(s), %s warning(s)"));
    QVERIFY(r.msgRestoreFailed.contains(QLatin1String("%s")));
}

// Uses a QCoreApplication, so the tests run without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCompileSummary)
#include "tst_compilesummary.moc"
