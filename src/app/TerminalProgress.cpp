/*
 * Turns the signals of a compile run into text on one stream. follow() connects the run to
 * compilerLine(), showProgress() and runFinished(), and the mode fixed at construction decides
 * what each of them writes. m_status mirrors the status line standing on the terminal, which has
 * no newline after it, so a full line can be printed only once that text is erased, and the status
 * is drawn again afterwards. All text leaves through write(), which flushes each time.
 */
#include "TerminalProgress.h"

#include "compiler/CompileRun.h"
#include "compiler/CompileTexts.h"
#include "core/UiText.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

TerminalProgress::Mode TerminalProgress::modeFor(bool quiet, std::FILE *stream)
{
    if (quiet)
        return Mode::Quiet;
#ifdef Q_OS_WIN
    const bool terminal = _isatty(_fileno(stream));
#else
    const bool terminal = isatty(fileno(stream));
#endif
    return terminal ? Mode::StatusLine : Mode::Lines;
}

TerminalProgress::TerminalProgress(const UiText &ui, Mode mode, std::FILE *out, QObject *parent)
    : QObject(parent)
    , m_ui(ui)
    , m_mode(mode)
    , m_out(out)
{
    m_tick.setInterval(1000);
}

void TerminalProgress::follow(CompileRun &run)
{
    if (m_mode == Mode::Quiet)
        return;
    connect(&run, &CompileRun::outputLine, this, &TerminalProgress::compilerLine);
    connect(&run, &CompileRun::finished, this, &TerminalProgress::runFinished);
    CompileProgress *progress = run.progress();
    connect(progress, &CompileProgress::changed, this, [this, progress] { showProgress(progress->snapshot()); });
    // Only the elapsed time moves between outputs, and only a terminal shows it.
    if (m_mode == Mode::StatusLine) {
        // The timer knows nothing of the captured progress pointer, so the run must outlive the
        // ticking, which ends in runFinished() or with this object.
        connect(&m_tick, &QTimer::timeout, this, [this, progress] { showProgress(progress->snapshot()); });
        m_tick.start();
    }
}

void TerminalProgress::message(const QString &line)
{
    // Written directly because compilerLine() drops everything in this mode.
    if (m_mode == Mode::Quiet) {
        write(line + u'\n');
        return;
    }
    compilerLine(line);
}

void TerminalProgress::compilerLine(const QString &line)
{
    if (m_mode == Mode::Quiet)
        return;
    if (m_mode == Mode::Lines || m_status.isEmpty()) {
        write(line + u'\n');
        return;
    }
    // The line takes the status line's place, and the status line comes back below it.
    const QString status = m_status;
    // clearStatus() empties m_status, hence the copy. The emptying also matters to drawStatus(),
    // which would otherwise find its text unchanged and draw nothing.
    clearStatus();
    write(line + u'\n');
    drawStatus(status);
}

void TerminalProgress::showProgress(const CompileProgressSnapshot &progress)
{
    if (m_mode == Mode::StatusLine) {
        if (progress.running)
            drawStatus(progressStatusText(progress, m_ui));
        return;
    }
    if (m_mode != Mode::Lines || progress.current == 0)
        return;
    // One line as each package starts to be built, not one per class.
    if (progress.current == m_lastPlain && progress.package == m_lastPackage)
        return;
    m_lastPlain = progress.current;
    m_lastPackage = progress.package;
    write(QStringLiteral("kelvo-make: ") + progressStatusText(progress, m_ui, false) + u'\n');
}

void TerminalProgress::runFinished(const CompileOutcome &outcome)
{
    m_tick.stop();
    if (m_mode == Mode::Quiet)
        return;
    clearStatus();
    if (!outcome.restored.isEmpty()) {
        QString text = m_ui.text(QStringLiteral("Restored"));
        if (text.isEmpty())
            text = UiText::defaultText(QStringLiteral("Restored"));
        write(QStringLiteral("kelvo-make: ")
            + text.replace(QLatin1String("%s"), outcome.restored.join(QStringLiteral(", ")), Qt::CaseInsensitive) + u'\n');
    }
}

void TerminalProgress::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

void TerminalProgress::drawStatus(const QString &text)
{
    // One column short of the width: a full line would wrap and leave a copy behind.
    QString shown = text.left(qMax(1, columns() - 1));
    if (shown == m_status)
        return;
    // Going from 30 characters to 25 leaves 5 old ones on the terminal: they are overwritten with
    // 5 spaces, and the text is written a second time so that the cursor ends right behind it.
    const qsizetype shorter = m_status.size() - shown.size();
    QString out = u'\r' + shown;
    if (shorter > 0)
        out += QString(shorter, u' ') + u'\r' + shown;
    m_status = shown;
    write(out);
}

void TerminalProgress::clearStatus()
{
    if (m_status.isEmpty())
        return;
    // The last carriage return puts the cursor back in the first column, where the next line
    // written has to start.
    write(u'\r' + QString(m_status.size(), u' ') + u'\r');
    m_status.clear();
}

int TerminalProgress::columns() const
{
    if (m_columns > 0)
        return m_columns;
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size {};
    if (ioctl(fileno(m_out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    // Reached when the terminal gives no width. The width is asked for at each drawing, so a
    // resized terminal is followed.
    return 80;
}
