/*
 * Checks what TerminalProgress writes while a compile goes on, in its three modes: plain lines,
 * one status line that is redrawn, and nothing. Run feeds compiler lines to a CompileProgress and
 * a view over it, with a clock that the test moves by hand. The view writes to a temporary file
 * owned by Output, which is read back as text. For the status line, screen() first replays that
 * text as a terminal would, so the tests compare what a user sees and not the control characters
 * used.
 */
#include "TerminalProgress.h"

#include "compiler/CompileRun.h"
#include "core/UiText.h"

#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// What a terminal shows after text: CR returns to the line's start, LF starts a new
// line, every other character overwrites the one under the cursor.
QStringList screen(const QString &text)
{
    // Starts with one empty line, so text that ends in LF gives an empty last entry. The expected
    // lists below end in QString() for that reason.
    QStringList lines { QString() };
    qsizetype column = 0;
    for (QChar c : text) {
        if (c == u'\r') {
            column = 0;
        } else if (c == u'\n') {
            lines.append(QString());
            column = 0;
        } else {
            QString &line = lines.last();
            // The column never passes the line's end, so appending is enough there. "abc", CR, "X"
            // gives "Xbc": a return alone erases nothing.
            if (column < line.size())
                line[column] = c;
            else
                line.append(c);
            ++column;
        }
    }
    for (QString &line : lines) {
        // Blanks written over the rest of a longer status look like an empty screen, so they are
        // dropped.
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines;
}

// A terminal or a pipe that the test can read back.
class Output
{
public:
    Output()
        : m_file(std::tmpfile())
    { }
    ~Output() { std::fclose(m_file); }
    std::FILE *file() const { return m_file; }
    // Flushes first so that buffered output is seen, reads from the start, then goes back to the
    // end. Without that last seek, a test that reads in the middle of a run could disturb later
    // writes.
    QString text() const
    {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
            bytes.append(buffer, qsizetype(n));
        std::fseek(m_file, 0, SEEK_END);
        return QString::fromUtf8(bytes);
    }

private:
    std::FILE *m_file;
};

// Drives a TerminalProgress the way a compile run does: each line of the compiler's
// output goes to the progress and is then shown, as CompileRun does.
class Run
{
public:
    // The progress asks m_now for the time, so elapsed seconds are exact and no test has to wait.
    // The signal is connected before start() so that the view misses no change. With 0 columns the
    // view's width is left unset.
    Run(TerminalProgress::Mode mode, int columns = 0)
        : m_progress(nullptr, [this] { return m_now; })
        , m_view(m_ui, mode, m_output.file())
    {
        if (columns > 0)
            m_view.setColumns(columns);
        QObject::connect(&m_progress, &CompileProgress::changed, &m_view, [this] { m_view.showProgress(m_progress.snapshot()); });
        m_progress.start(QStringList { QStringLiteral("HelloMod"), QStringLiteral("BrokenMod") });
    }
    // The progress is fed first: in Lines mode this puts the "Compiling HelloMod" line above the
    // compiler's own heading for that package. The feed needs the newline to end a line, while the
    // view takes the line without it.
    void print(const QByteArray &line)
    {
        m_progress.feed(line + '\n');
        m_view.compilerLine(QString::fromLatin1(line));
    }
    // Moving the clock signals nothing, so the view is asked to redraw here.
    void tick(qint64 ms)
    {
        m_now += ms;
        m_view.showProgress(m_progress.snapshot());
    }
    void end(const QStringList &restored = {})
    {
        m_progress.finish();
        CompileOutcome outcome;
        outcome.restored = restored;
        m_view.runFinished(outcome);
    }
    QString text() const { return m_output.text(); }

private:
    // The order of the members matters: the view uses m_ui and m_output, and the progress reads
    // m_now. Destruction runs in reverse, so the view goes before the file is closed.
    qint64 m_now = 0;
    UiText m_ui;
    Output m_output;
    CompileProgress m_progress;
    TerminalProgress m_view;
};

const QString Dot = QStringLiteral(" \u00b7 ");

} // namespace

class TestTerminalProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pipe_plainLinePerPackage();
    void terminal_oneStatusLineBelowTheOutput();
    void terminal_statusFitsTheWidth();
    void quiet_writesNothing();
    void modeFor_quietWins_pipeIsNoTerminal();
};

// Core is not among the started packages and gets no progress line. The times add up to 2000 and
// then 3500 ms; the latter shows as 0:03, since part seconds are cut off and not rounded.
void TestTerminalProgress::pipe_plainLinePerPackage()
{
    Run run(TerminalProgress::Mode::Lines);
    run.print("---Core - Release---");
    run.tick(2000);
    run.print("---HelloMod - Release---");
    run.print("Parsing HelloActor");
    run.print("Compiling HelloActor");
    run.tick(1500);
    run.print("---BrokenMod - Release---");
    run.print("Parsing BrokenActor");
    run.end({ QStringLiteral("BrokenMod") });
    QCOMPARE(run.text().split(u'\n'),
        (QStringList {
            QStringLiteral("---Core - Release---"),
            QStringLiteral("kelvo-make: Compiling HelloMod (1 of 2)") + Dot + QStringLiteral("0:02"),
            QStringLiteral("---HelloMod - Release---"),
            QStringLiteral("Parsing HelloActor"),
            QStringLiteral("Compiling HelloActor"),
            QStringLiteral("kelvo-make: Compiling BrokenMod (2 of 2)") + Dot + QStringLiteral("0:03"),
            QStringLiteral("---BrokenMod - Release---"),
            QStringLiteral("Parsing BrokenActor"),
            QStringLiteral("kelvo-make: The last good compiled file was put back for: BrokenMod."),
            QString(),
        }));
    QVERIFY(!run.text().contains(u'\r'));
}

void TestTerminalProgress::terminal_oneStatusLineBelowTheOutput()
{
    // 200 columns leave room for the full status, so nothing here is shortened.
    Run run(TerminalProgress::Mode::StatusLine, 200);
    run.print("---HelloMod - Release---");
    run.print("Parsing HelloActor");
    QCOMPARE(screen(run.text()),
        (QStringList {
            QStringLiteral("---HelloMod - Release---"),
            QStringLiteral("Parsing HelloActor"),
            QStringLiteral("Compiling HelloMod (1 of 2)") + Dot + QStringLiteral("Parsing HelloActor") + Dot
                + QStringLiteral("0:00"),
        }));
    run.tick(42000); // the seconds move on their own
    QCOMPARE(screen(run.text()).last(),
        QStringLiteral("Compiling HelloMod (1 of 2)") + Dot + QStringLiteral("Parsing HelloActor") + Dot
            + QStringLiteral("0:42"));
    // A longer status line, then a shorter one: nothing of the longer stays.
    run.print("Parsing HelloHudWithAVeryLongName");
    run.print("Parsing A");
    QCOMPARE(screen(run.text()).last(),
        QStringLiteral("Compiling HelloMod (1 of 2)") + Dot + QStringLiteral("Parsing A") + Dot + QStringLiteral("0:42"));
    run.end();
    QCOMPARE(screen(run.text()),
        (QStringList {
            QStringLiteral("---HelloMod - Release---"), QStringLiteral("Parsing HelloActor"),
            QStringLiteral("Parsing HelloHudWithAVeryLongName"), QStringLiteral("Parsing A"),
            QString(), // the status line is gone; the summary follows on standard output
        }));
}

void TestTerminalProgress::terminal_statusFitsTheWidth()
{
    Run run(TerminalProgress::Mode::StatusLine, 30);
    run.print("---HelloMod - Release---");
    run.print("Parsing HelloActor");
    const QString status = screen(run.text()).last();
    // One short of the width, so the terminal never wraps it.
    QCOMPARE(status, QString(QStringLiteral("Compiling HelloMod (1 of 2)") + Dot).left(29));
}

// Compiler output and the notice about restored files are held back too, not just the progress.
void TestTerminalProgress::quiet_writesNothing()
{
    Run run(TerminalProgress::Mode::Quiet, 80);
    run.print("---HelloMod - Release---");
    run.tick(5000);
    run.end({ QStringLiteral("HelloMod") });
    QCOMPARE(run.text(), QString());
}

// A temporary file stands for the pipe, as neither is a terminal. The first argument asks for
// quiet and decides before the file is considered.
void TestTerminalProgress::modeFor_quietWins_pipeIsNoTerminal()
{
    Output file;
    QCOMPARE(TerminalProgress::modeFor(true, file.file()), TerminalProgress::Mode::Quiet);
    QCOMPARE(TerminalProgress::modeFor(false, file.file()), TerminalProgress::Mode::Lines);
}

QTEST_GUILESS_MAIN(TestTerminalProgress)
#include "tst_terminalprogress.moc"
