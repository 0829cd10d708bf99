#pragma once

#include "compiler/ErrorRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// One row as views into the log line it came from: valid only while that line is.
struct ErrorRowView {
    QStringView line;
    QStringView type;
    QStringView message;
    QStringView file;

    ErrorRow toRow() const;
};
using LogRowSink = std::function<void(const ErrorRowView &)>;

// Turns the lines of a compiler log into error rows and appends them to rows, followed
// by the summary row. Returns false when the log reports a failed run: a line holding
// "Error:", or a line beginning with "Critical:" (a crashed compiler), whose reason
// becomes a row of its own. A line gives a file and a line number only where the text
// before "(digits) :" names a file (a path, or a name ending in .uc or .uci).
bool parseCompilerLog(const QStringList &lines, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows);

// The same for a whole log file's bytes, as LineFile would read them, with the same
// rows and result; in 8-bit and UTF-8 logs only the lines that hold a mark are
// decoded, so a long log costs little more than a search through its bytes.
bool parseCompilerLogBytes(QByteArrayView bytes, const QString &msgFailure, const QString &msgSuccess, QList<ErrorRow> &rows);

// Hands each row of a whole log file's bytes to onRow as it is found (the rows
// parseCompilerLogBytes gives, but for the summary), each valid during the call only,
// and returns whether the log reports success; firstLine, if given, receives the log's
// first line (null for an empty log). Nothing is kept, so a log of any length costs
// a search through its bytes and the rows' own cost.
bool scanCompilerLogBytes(QByteArrayView bytes, const LogRowSink &onRow, QString *firstLine = nullptr);

// Where a log's bytes come from, a block at a time: fills up to size bytes at data and
// returns how many, 0 at the end. (A reader that fails throws.)
using LogReader = std::function<qsizetype(char *data, qsizetype size)>;
// A reader of bytes held in memory (which must outlive it).
LogReader logReaderOf(QByteArrayView bytes);

// scanCompilerLogBytes over a log read a block at a time and never held whole: a long
// log read from a file this way is scanned while its blocks are still in the
// processor's cache, where a mapping of it may take a page fault every few pages.
// wholeLog gives the whole log for the rare logs that need it: UTF-16 ones, and those
// without a byte-order mark that have a marked line outside ASCII (their encoding is
// read off all their bytes).
bool scanCompilerLogStream(const LogReader &read, const std::function<QByteArray()> &wholeLog, const LogRowSink &onRow,
    QString *firstLine = nullptr, qsizetype blockSize = qsizetype(128) * 1024);

// The row one log line gives, if any. Lines beginning with "Critical:" give none here;
// the log as a whole decides which of them states the reason.
std::optional<ErrorRow> parseLogLine(QStringView line);
std::optional<ErrorRowView> parseLogLineView(QStringView line);

// The summary row's message: msgFailure or msgSuccess, ", " and the log's first line
// from its first comma on.
QString logSummaryText(const QStringList &lines, bool success, const QString &msgFailure, const QString &msgSuccess);
// The same from the first line alone (null for a log without lines).
QString logSummaryText(const QString &firstLine, bool success, const QString &msgFailure, const QString &msgSuccess);
