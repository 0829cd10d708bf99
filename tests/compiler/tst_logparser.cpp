/*
 * Checks how the decoded lines of a compiler log turn into diagnostic rows, a success flag and a
 * closing summary row, and how a table model shows such rows. parse() runs the parser on a fresh
 * list and splits off the last row as the summary, so the tests that use it can count diagnostics
 * alone. The tests of the summary text and of appending call the parser directly, because they are
 * about the list as a whole. Short made-up logs pin down one rule each, while real logs are
 * checked by row count, one full row and the summary.
 */
#include "compiler/ErrorListModel.h"
#include "compiler/LogParser.h"
#include "core/LineFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

namespace {

const QString Failed = QStringLiteral("Compile failed");
const QString Succeeded = QStringLiteral("Compile succeeded");

// What one parse gave, with the summary kept apart from the diagnostics. An empty summary means
// that the parser left no row at all, since even an empty log should yield one.
struct Parsed {
    bool success = false;
    QList<ErrorRow> rows; // without the summary row
    QString summary;
};

// Starts from an empty list, because the parser appends to what it is given and rows from before
// would be counted as its own.
Parsed parse(const QStringList &lines)
{
    Parsed p;
    QList<ErrorRow> rows;
    p.success = parseCompilerLog(lines, Failed, Succeeded, rows);
    // takeLast() must not be called on an empty list. It also removes the row, so it has to come
    // before the copy into p.rows.
    if (!rows.isEmpty()) {
        p.summary = rows.takeLast().message;
    }
    p.rows = rows;
    return p;
}

// Empty strings for line and file describe a short form diagnostic, one that names no place in the
// source.
ErrorRow row(const char *line, const char *type, const char *message, const char *file)
{
    return { QString::fromUtf8(line), QString::fromUtf8(type), QString::fromUtf8(message), QString::fromUtf8(file) };
}

// Decodes the file through LineFile, so the byte order mark and line ends are dealt with before
// the parser sees the text.
QStringList readLog(const QString &name)
{
    return LineFile::read(TestSupport::realWorldDir() + QStringLiteral("/logs/") + name).lines;
}

} // namespace

// Needed for the ErrorRow columns below, which Qt Test stores by meta type. It has to be at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ErrorRow)

class TestLogParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each case gives one line, the row it must become and whether it makes the run fail. The last
    // is a column of its own because the row's type does not settle it: a row of type "Log" can
    // fail the run too.
    void oneLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<ErrorRow>("expected");
        QTest::addColumn<bool>("fails");

        // The full long form: the text before "(12)" is the file, 12 is the line, and the message
        // starts after the severity and its comma.
        QTest::newRow("long form error") << QStringLiteral(
            "Error: C:\\Games\\Shooter\\MyMod\\Classes\\MyActor.uc(12) : Error, Unexpected end of file")
                                         << row("12", "Error", "Unexpected end of file",
                                                "C:\\Games\\Shooter\\MyMod\\Classes\\MyActor.uc")
                                         << true;
        QTest::newRow("long form warning") << QStringLiteral(
            "Warning: C:\\Games\\Shooter\\MyMod\\Classes\\MyActor.uc(40) : Warning, Bad token")
                                           << row("40", "Warning", "Bad token", "C:\\Games\\Shooter\\MyMod\\Classes\\MyActor.uc")
                                           << false;
        // With no location the whole text after the mark is the message, and a warning leaves the
        // run successful.
        QTest::newRow("short form warning") << QStringLiteral("Warning: Failed to load MyMod")
                                            << row("", "Warning", "Failed to load MyMod", "") << false;
        // Deliberate: the message is all the text after the severity; cutting it at a comma loses words.
        QTest::newRow("message keeps its commas")
            << QStringLiteral("Error: C:\\A\\Classes\\B.uc(3) : Error, Bad expression, expected int")
            << row("3", "Error", "Bad expression, expected int", "C:\\A\\Classes\\B.uc") << true;
        // Deliberate: real game folders such as "Program Files (x86)" hold parentheses; the
        // location is the "(digits)" before the colon, and the path before it is kept whole.
        QTest::newRow("path with parentheses")
            << QStringLiteral("Error: C:\\Program Files (x86)\\Game\\A\\Classes\\B.uc(5) : Error, Missing ;")
            << row("5", "Error", "Missing ;", "C:\\Program Files (x86)\\Game\\A\\Classes\\B.uc") << true;
        // "(2)" holds digits too, but a backslash follows it. "(77)" has the colon after it, so
        // the line is 77 and the path keeps its "(2)".
        QTest::newRow("path with a number in parentheses")
            << QStringLiteral("Error: D:\\Mods (2)\\A\\Classes\\B.uc(77) : Error, Oops")
            << row("77", "Error", "Oops", "D:\\Mods (2)\\A\\Classes\\B.uc") << true;
        // Digits and a colon are there, but nothing stands before them that could be a file, so
        // the line falls back to the short form and keeps "(100)" in its message.
        QTest::newRow("number in parentheses with no path before it")
            << QStringLiteral("Error: (100): aborting") << row("", "Error", "(100): aborting", "") << true;
        // The row takes its type from the first prefix, "Log", and the rest of the line as its
        // message. The run still counts as failed, because the line holds "Error:".
        QTest::newRow("mention after another prefix")
            << QStringLiteral("Log: Error: none") << row("", "Log", "Error: none", "") << true;
        // The colon after 'WaveNames' comes later than the location and the severity, so it is
        // plain message text.
        QTest::newRow("message with colons")
            << QStringLiteral("Error: C:\\G\\L\\Classes\\L.uc(61) : Error, 'WaveNames': Bad command or expression")
            << row("61", "Error", "'WaveNames': Bad command or expression", "C:\\G\\L\\Classes\\L.uc") << true;
        // The type is spelled "Error" in the row although the severity in the line is lower case,
        // and a colon after the severity is dropped just as a comma is.
        QTest::newRow("lower-case severity and colon")
            << QStringLiteral("Error: E:\\GOG Games\\SWAT 4\\Core\\Classes\\Object.uc(622) : error: Unexpected 'until'")
            << row("622", "Error", "Unexpected 'until'", "E:\\GOG Games\\SWAT 4\\Core\\Classes\\Object.uc") << true;
        // Only the first colon after the severity is cut away, with the blanks around it; the " :
        // " after 'fFOV' stays in the message.
        QTest::newRow("blank before the severity colon")
            << QStringLiteral(
                   "Warning: E:\\S\\Engine\\Classes\\PlayerController.uc(1263) : warning : 'fFOV' : unreferenced local variable")
            << row("1263", "Warning", "'fFOV' : unreferenced local variable", "E:\\S\\Engine\\Classes\\PlayerController.uc")
            << false;
        QTest::newRow("no blank before the location colon")
            << QStringLiteral("Warning: C:\\A\\Classes\\N.uc(242): Warning, 'A' : unreferenced local variable")
            << row("242", "Warning", "'A' : unreferenced local variable", "C:\\A\\Classes\\N.uc") << false;
        // The run of four blanks before LastSpeedHackLog must survive: the message is not tidied
        // up.
        QTest::newRow("short form with many colons")
            << QStringLiteral("Error: Engine.PlayerController: Unknown property in defaults:    LastSpeedHackLog=-100.0")
            << row("", "Error", "Engine.PlayerController: Unknown property in defaults:    LastSpeedHackLog=-100.0", "") << true;
        // A path inside the message does not fill the file column; that takes a location with a
        // line number.
        QTest::newRow("short form with a drive path and no location")
            << QStringLiteral("Warning: Failed to load '..\\GUIRes\\XGame.u': Can't find file '..\\GUIRes\\XGame.u'")
            << row("", "Warning", "Failed to load '..\\GUIRes\\XGame.u': Can't find file '..\\GUIRes\\XGame.u'", "") << false;
        // The stamp is dropped and the type is read from the mark behind it. The second "Warning,"
        // remains, because a severity word is removed only after a location.
        QTest::newRow("time stamp before the type")
            << QStringLiteral("[0000.54] Warning: Warning, Unknown language extension DEU. Defaulting to INT")
            << row("", "Warning", "Warning, Unknown language extension DEU. Defaulting to INT", "") << false;
        QTest::newRow("a count in parentheses is no location") << QStringLiteral("Error: Too many errors (100): aborting")
                                                               << row("", "Error", "Too many errors (100): aborting", "") << true;
        QTest::newRow("words before the count are no file") << QStringLiteral("Warning: Package MyMod.u (3): outdated")
                                                            << row("", "Warning", "Package MyMod.u (3): outdated", "") << false;
        // The counterpart to the case above: a bare name ending in .uc is accepted as a file even
        // with no folder before it.
        QTest::newRow("file name without a folder")
            << QStringLiteral("Warning: NexgenClient.uc(242) : Warning, 'A' : unreferenced local variable")
            << row("242", "Warning", "'A' : unreferenced local variable", "NexgenClient.uc") << false;
        QTest::newRow("include file, any letter case") << QStringLiteral("Error: Globals.UCI(3) : Error, Missing ;")
                                                       << row("3", "Error", "Missing ;", "Globals.UCI") << true;
        // Here the name has no extension, so it is the folders in front of it that make it a path.
        QTest::newRow("relative path") << QStringLiteral("Error: ..\\MyMod\\Classes\\A(1) : Error, x")
                                       << row("1", "Error", "x", "..\\MyMod\\Classes\\A") << true;
        // Forward slashes and a path without a drive letter must work as well, for logs written on
        // Linux.
        QTest::newRow("Linux path") << QStringLiteral("Error: /home/me/ut/MyMod/Classes/A.uc(9) : Error, Missing ';'")
                                    << row("9", "Error", "Missing ';'", "/home/me/ut/MyMod/Classes/A.uc") << true;
    }
    void oneLine()
    {
        QFETCH(QString, line);
        QFETCH(ErrorRow, expected);
        QFETCH(bool, fails);
        // The opening line gives no row of its own, so the single row expected below must come
        // from the line under test. It also takes the place of the first line, which the summary
        // quotes.
        const Parsed p = parse({ QStringLiteral("Log: Log file open, 12/18/24 17:06:16"), line });
        // Checked before rows[0] is read; on a mismatch QCOMPARE leaves the test, so the index is
        // valid.
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].line, expected.line);
        QCOMPARE(p.rows[0].type, expected.type);
        QCOMPARE(p.rows[0].message, expected.message);
        QCOMPARE(p.rows[0].file, expected.file);
        QCOMPARE(p.success, !fails);
    }

    // Lines that hold words such as "Error", "Warning" or "Critical" without being diagnostics. A
    // mark needs its exact letters with a colon directly behind them.
    void linesThatAreNoDiagnostics_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("spawn error") << QStringLiteral("Log: *** Error spawning xDxTex.exe errno: 2");
        // An equals sign follows "Error" here, not a colon, so there is no mark.
        QTest::newRow("error equals") << QStringLiteral(
            "Log: ReadFile failed: Count=1532 Length=1536 Error=The operation completed successfully.");
        // "Critical" is merely the start of a longer word and has no colon after it.
        QTest::newRow("class name") << QStringLiteral("Log: Class: LumpysInvasionWaveMessage extends CriticalEventPlus");
        QTest::newRow("parsing") << QStringLiteral("Log: Parsing IonCannonKillWarning");
        QTest::newRow("path in parentheses")
            << QStringLiteral("Log: FactoryCreateText: Class with ClassFactoryUC (0 1 ..\\LumpysRPG\\Classes\\A.uc)");
        // Letter case counts for the mark at the start, unlike for the severity after a location,
        // where "error:" is accepted.
        QTest::newRow("lower-case error") << QStringLiteral("error: something");
        // The compiler's own tally is not read. Even "1 error(s)" leaves the result a success,
        // because failure is decided by marked lines.
        QTest::newRow("summary") << QStringLiteral("Log: Failure - 1 error(s), 0 warning(s)");
        QTest::newRow("empty") << QString();
    }
    // Both checks matter: a line could leave the list empty and still turn the result into a
    // failure.
    void linesThatAreNoDiagnostics()
    {
        QFETCH(QString, line);
        const Parsed p = parse({ QStringLiteral("Log: Log file open, 12/18/24 17:06:16"), line });
        QVERIFY(p.rows.isEmpty());
        QVERIFY(p.success);
    }

    // The summary quotes the text of the first line from its first comma up to the second one, or
    // to the end of the line if there is no second.
    void summaryQuotesTheFirstLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");
        QTest::newRow("no error, first line without a second comma")
            << QStringList { QStringLiteral("Log: opened, 07/06/14 17:08:15"), QStringLiteral("Log: Success - 0 error(s)") }
            << Succeeded + QStringLiteral(",  07/06/14 17:08:15");
        // From "a, b, c" the part between the commas is " b", blank included. With the ", " after
        // the caption that makes two blanks before the b.
        QTest::newRow("text between the first two commas")
            << QStringList { QStringLiteral("a, b, c"), QStringLiteral("Error: x") } << Failed + QStringLiteral(",  b");
        // With no first line there is nothing to quote, so the text ends after the comma and
        // blank. The summary row is there all the same.
        QTest::newRow("empty log") << QStringList() << Succeeded + QStringLiteral(", ");
    }
    void summaryQuotesTheFirstLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        QList<ErrorRow> rows;
        parseCompilerLog(lines, Failed, Succeeded, rows);
        QVERIFY(!rows.isEmpty());
        // The summary must be the last row and have its other three fields empty; parse() relies
        // on that position when it takes the row off.
        const ErrorRow last = rows.last();
        QCOMPARE(last.message, summary);
        QVERIFY(last.line.isEmpty() && last.type.isEmpty() && last.file.isEmpty());
    }

    // The caller's rows stay in front: one earlier row, the new warning and the summary make
    // three. The log's only line is both quoted for the summary and scanned for a diagnostic.
    void rowsAreAppended()
    {
        QList<ErrorRow> rows { row("1", "Error", "earlier run", "A.uc") };
        parseCompilerLog({ QStringLiteral("Warning: W") }, Failed, Succeeded, rows);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].message, QStringLiteral("earlier run"));
        QCOMPARE(rows[1].message, QStringLiteral("W"));
    }

    // A crash gives one row with its reason, however many "Critical:" lines the log holds. These
    // cases fix which of the lines supplies it.
    void criticalErrorFailsWithItsReason_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("reason");
        // "appError called:" with nothing behind it merely announces the crash, so the reason is
        // taken from the next "Critical:" line.
        QTest::newRow("appError then reason") << QStringList { QStringLiteral("Log: Log file open, Thu Nov 24 22:47:39 2005"),
            QStringLiteral("Critical: appError called:"), QStringLiteral("Critical: MisingIni"),
            QStringLiteral("Exit: Exiting.") } << QStringLiteral("MisingIni");
        // Once the reason is found, the later "Critical:" line from the call history must not
        // replace it or add a second row.
        QTest::newRow("reason then call history")
            << QStringList { QStringLiteral("Critical: appError called:"), QStringLiteral("Critical: Could not open C:\\UT\\A.u"),
                   QStringLiteral("Exit: Executing UObject::StaticShutdownAfterError"),
                   QStringLiteral("Critical: UDecompressCommandlet::Main") }
            << QStringLiteral("Could not open C:\\UT\\A.u");
        // Text after "appError called:" on the same line is the reason itself, so the parser must
        // not go on to the GetLastError line. The stamps are left out of the message.
        QTest::newRow("reason on the same line, time stamped")
            << QStringList { QStringLiteral("[0009.80] Critical: appError called: Assertion failed, line 369"),
                   QStringLiteral("[0009.80] Critical: Windows GetLastError: The operation completed successfully. (0)") }
            << QStringLiteral("Assertion failed, line 369");
        // Without an announcement the first "Critical:" line is the reason, and the "Error
        // reentered" line after it is not listed.
        QTest::newRow("without appError") << QStringList { QStringLiteral("Critical: Can't find edit package 'LumpysInvasion'"),
            QStringLiteral(
                "Critical: Error reentered: Assertion failed: Engine [File:..\\..\\Engine\\Inc\\UnEngineWin.h] [Line: 1167]") }
                                          << QStringLiteral("Can't find edit package 'LumpysInvasion'");
        // No further line can supply a reason, so the announcement itself is shown, final colon
        // included, and the row is not left blank.
        QTest::newRow("appError as the last line")
            << QStringList { QStringLiteral("Critical: appError called:") } << QStringLiteral("appError called:");
    }
    void criticalErrorFailsWithItsReason()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, reason);
        const Parsed p = parse(lines);
        QVERIFY(!p.success);
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].type, QStringLiteral("Critical"));
        QCOMPARE(p.rows[0].message, reason);
        // Only the start is compared, since what follows the caption depends on each log's first
        // line.
        QVERIFY(p.summary.startsWith(Failed));
    }

    // rowCount leaves out the summary, because parse() has already taken it off. index counts from
    // 0 within the same rows.
    void realLogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("index"); // a row checked in full
        QTest::addColumn<ErrorRow>("expected");
        QTest::addColumn<QString>("summaryTail");

        const char *lumpys = "G:\\LumpysInvasionServer\\UT2004\\LumpysInvasionServer-1.0\\";
        // Two load warnings without a location come first, so the compile error is the third row,
        // index 2.
        QTest::newRow("UT2004 one error") << QStringLiteral("ut2004_v3369_lumpys_fail_1error_5b31cc3.log") << false << 3 << 2
                                          << ErrorRow { QStringLiteral("61"), QStringLiteral("Error"),
                                                 QStringLiteral("'WaveNames': Bad command or expression"),
                                                 QString::fromUtf8(lumpys)
                                                     + QStringLiteral("LumpysInvasion\\Classes\\LumpysInvasion.uc") }
                                          << QStringLiteral(" 12/18/24 17:06:16");
        QTest::newRow("UT2004 eleven warnings")
            << QStringLiteral("ut2004_v3369_lumpys_success_11warnings_2c51b15.log") << true << 13 << 2
            << ErrorRow { QStringLiteral("216"), QStringLiteral("Warning"),
                   QStringLiteral("'CreditBonkX' : unreferenced local variable"),
                   QString::fromUtf8(lumpys) + QStringLiteral("LumpysRPG\\Classes\\RPGInteraction.uc") }
            << QStringLiteral(" 12/23/24 00:01:09");
        // Five rows for three compiler warnings: the two "Failed to load" messages are listed as
        // well. Index 2 is therefore the first row with a file and a line.
        QTest::newRow("UT2004 three warnings")
            << QStringLiteral("ut2004_v3369_lumpys_success_3warnings_484e35a.log") << true << 5 << 2
            << ErrorRow { QStringLiteral("21"), QStringLiteral("Warning"),
                   QStringLiteral("'WaveMonsterClass' obscures 'WaveMonsterClass' defined in base class 'Invasion'."),
                   QString::fromUtf8(lumpys) + QStringLiteral("LumpysInvasion\\Classes\\LumpysInvasion.uc") }
            << QStringLiteral(" 12/31/24 23:14:06");
        // Index 75 is the last of the 76 rows, so the error has to come through after a long run
        // of other diagnostics.
        QTest::newRow("UE2 3016 one error") << QStringLiteral("ue2_l2based_v3016_deadz_fail_1error.log") << false << 76 << 75
                                            << ErrorRow { QStringLiteral("232"), QStringLiteral("Error"),
                                                   QStringLiteral("'debug': Bad command or expression"),
                                                   QStringLiteral(
                                                       "C:\\Users\\Shane\\Desktop\\Deadz_Source\\Engine\\Classes\\GameInfo.uc") }
                                            << QStringLiteral(" 10/05/23 22:17:58");
        QTest::newRow("Deus Ex success") << QStringLiteral("deusex_v1100_ucc_success_DXController_EXCERPT.log") << true << 3 << 0
                                         << ErrorRow { QString(), QStringLiteral("Warning"),
                                                QStringLiteral(
                                                    "Failed to load 'DXController.u': Can't find file 'DXController.u'"),
                                                QString() }
                                         << QStringLiteral(" 09/04/26 03:45:56");
        // With no diagnostics there is no row to check, so index is -1 and the empty ErrorRow is
        // never compared.
        QTest::newRow("Unreal II success, nothing listed")
            << QStringLiteral("unreal2xmp_v2226_ucc_success_debug_updates_EXCERPT.log") << true << 0 << -1 << ErrorRow {}
            << QStringLiteral(" 01/07/25 15:25:54");
        QTest::newRow("UT99 436 Linux appError")
            << QStringLiteral("ut99_v436_linux_loki_ucc_appError_MisingIni_home.log") << false << 1 << 0
            << ErrorRow { QString(), QStringLiteral("Critical"), QStringLiteral("MisingIni"), QString() }
            << QStringLiteral(" Thu Nov 24 22:47:39 2005");
        QTest::newRow("UT99 451 appError")
            << QStringLiteral("ut99_v451_ucc_decompress_appError_critical.log") << false << 1 << 0
            << ErrorRow { QString(), QStringLiteral("Critical"),
                   QStringLiteral(
                       "Could not open "
                       "C:\\Users\\ToddDT\\Desktop\\UT\\UT\\Downloads\\Newfolder\\NaliWeaponsIIX.u.uz\\NaliweaponsIIX.u"),
                   QString() }
            << QStringLiteral(" 08/05/11 14:30:27");
        // The date has another form here and is expected unchanged: the summary copies the text
        // after the comma and does not read it as a date.
        QTest::newRow("UT99 451 Linux server")
            << QStringLiteral("ut99_v451_linux_server_ucc-bin_critical_asctime_date.log") << false << 5 << 4
            << ErrorRow { QString(), QStringLiteral("Critical"),
                   QStringLiteral("Failed to find function fbth2T_0 in ACENICHelper Transient.ACENICHelper0"), QString() }
            << QStringLiteral(" Fri Jan 11 21:18:44 2019");
        QTest::newRow("UT2004 editor, missing edit package")
            << QStringLiteral("ut2004_v3369_unrealed_editor_log_cant_find_edit_package_9beea6f.log") << false << 1 << 0
            << ErrorRow { QString(), QStringLiteral("Critical"), QStringLiteral("Can't find edit package 'LumpysInvasion'"),
                   QString() }
            << QStringLiteral(" 12/02/24 20:04:13");
        // The row shows a function name from the call history as the reason, which is the expected
        // result for a log with no better "Critical:" line.
        QTest::newRow("UT2004 server crash, call history only")
            << QStringLiteral("ut2004_lumpys_servercrash.log") << false << 5 << 4
            << ErrorRow { QString(), QStringLiteral("Critical"), QStringLiteral("UObject::GetPathName"), QString() }
            << QStringLiteral(" 11/12/23 13:52:15");
        // The mark at the start of the file must not disturb the quoted first line. Twenty
        // warnings still make a successful run.
        QTest::newRow("UT99 469c, UTF-8 mark")
            << QStringLiteral("ut99_v469c_editor_log_utf8bom_spaces_path.log") << true << 20 << 1
            << ErrorRow { QString(), QStringLiteral("Warning"),
                   QStringLiteral("Failed to load \"Class MeTaLDrv.MeTaLRenderDevice\": Can't find file for package MeTaLDrv.."),
                   QString() }
            << QStringLiteral(" 08/10/23 17:00:37");
        QTest::newRow("UDK, time-stamped warning")
            << QStringLiteral("udk_2014-02_launch_editor_warning_prefix.log") << true << 1 << 0
            << ErrorRow { QString(), QStringLiteral("Warning"),
                   QStringLiteral("Warning, Unknown language extension DEU. Defaulting to INT"), QString() }
            << QStringLiteral(" 06/17/14 19:21:53");
    }
    void realLogs()
    {
        QFETCH(QString, name);
        QFETCH(bool, success);
        QFETCH(int, rowCount);
        QFETCH(int, index);
        QFETCH(ErrorRow, expected);
        QFETCH(QString, summaryTail);
        // Has to follow the QFETCH lines, as it needs the name of the log this row is about.
        KELVO_REQUIRE_REALWORLD(QStringLiteral("logs/") + name);

        const Parsed p = parse(readLog(name));
        QCOMPARE(p.success, success);
        QCOMPARE(p.rows.size(), rowCount);
        // A negative index means that nothing is listed. The row count has been checked already,
        // so any other index from the table is within the list.
        if (index >= 0) {
            QCOMPARE(p.rows[index].line, expected.line);
            QCOMPARE(p.rows[index].type, expected.type);
            QCOMPARE(p.rows[index].message, expected.message);
            QCOMPARE(p.rows[index].file, expected.file);
        }
        // The caption is chosen by the expected flag, so this also checks that the summary's
        // wording agrees with the result.
        QCOMPARE(p.summary, (success ? Succeeded : Failed) + QStringLiteral(", ") + summaryTail);
    }

    void modelShowsRowsInColumns()
    {
        ErrorListModel model;
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Line:"));
        // Two captions for four columns: the first two headers change, and column 2 keeps its
        // default "Message:".
        model.setHeaderCaptions({ QStringLiteral("Zeile:"), QStringLiteral("Typ:") });
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Typ:"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Message:"));

        // Connected before the first append, since a spy records only the signals sent after it
        // was made.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QList<ErrorRow> rows;
        // Large enough that inserting row by row would show: it would send 100000 signals where
        // the test allows one for this batch.
        for (int i = 0; i < 100000; ++i)
            rows.append({ QString::number(i), QStringLiteral("Warning"), QStringLiteral("m"), QStringLiteral("A.uc") });
        model.append(rows);
        model.append({ row("", "", "summary", "") });
        // One signal for each append call, whatever the number of rows in it.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(model.rowCount(), 100001);
        // Rows 0 to 99999 come from the first batch, so 99999 is its last and the summary follows
        // at 100000. This shows that the second append neither overwrites rows nor leaves a gap.
        QCOMPARE(model.data(model.index(99999, 0)).toString(), QStringLiteral("99999"));
        QCOMPARE(model.data(model.index(100000, 2)).toString(), QStringLiteral("summary"));
        QVERIFY(model.data(model.index(100000, 3)).toString().isEmpty());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// The model can be tested without a GUI application, because Qt's item model classes belong to
// QtCore.
QTEST_GUILESS_MAIN(TestLogParser)
#include "tst_logparser.moc"
