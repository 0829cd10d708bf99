// The compiler log parser: any log gives at most one row per line plus the summary,
// the summary comes last, the run fails exactly when a line reports an error or a
// crash, and parsing the bytes, whole or a block at a time, gives what parsing the
// lines gives.
#include "FuzzSupport.h"

#include "compiler/LogParser.h"
#include "core/LineFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = LineFile::fromBytes(bytes).lines;

    QList<ErrorRow> rows;
    rows.append({ QStringLiteral("1"), QStringLiteral("Error"), QStringLiteral("earlier run"), QString() });
    const bool success = parseCompilerLog(lines, QStringLiteral("FAILED"), QStringLiteral("OK"), rows);

    FUZZ_CHECK(rows.first().message == QStringLiteral("earlier run")); // appends, never replaces
    FUZZ_CHECK(rows.size() - 1 <= lines.size() + 1);
    const ErrorRow &summary = rows.last();
    FUZZ_CHECK(summary.line.isEmpty() && summary.type.isEmpty() && summary.file.isEmpty());
    FUZZ_CHECK(summary.message.startsWith(success ? QStringLiteral("OK, ") : QStringLiteral("FAILED, ")));

    bool errorLine = false, crashLine = false, crashAnywhere = false;
    for (const QString &line : lines) {
        errorLine = errorLine || line.contains(QLatin1String("Error:"));
        crashLine = crashLine || line.startsWith(QLatin1String("Critical:"));
        crashAnywhere = crashAnywhere || line.contains(QLatin1String("Critical:"));
    }
    if (errorLine || crashLine)
        FUZZ_CHECK(!success);
    if (!success)
        FUZZ_CHECK(errorLine || crashAnywhere);

    // The parse of the file's bytes, which decodes only the lines that hold a mark,
    // gives the same rows as the parse of all its lines.
    QList<ErrorRow> fromBytes;
    FUZZ_CHECK(parseCompilerLogBytes(bytes, QStringLiteral("FAILED"), QStringLiteral("OK"), fromBytes) == success);
    FUZZ_CHECK(fromBytes == rows.mid(1));

    // Read a block at a time (blocks of 1 to 40 bytes cut lines, marks and CR LFs
    // anywhere), the rows and the first line are the same again.
    const qsizetype blockSize = 1 + qsizetype(size % 40);
    QList<ErrorRow> streamed;
    QString firstLine;
    const bool streamSuccess = scanCompilerLogStream(
        logReaderOf(bytes), [&bytes] { return bytes; }, [&streamed](const ErrorRowView &row) { streamed.append(row.toRow()); },
        &firstLine, blockSize);
    FUZZ_CHECK(streamSuccess == success);
    streamed.append({ QString(), QString(),
        logSummaryText(firstLine, streamSuccess, QStringLiteral("FAILED"), QStringLiteral("OK")), QString() });
    FUZZ_CHECK(streamed == fromBytes);

    for (const QString &line : lines) {
        if (const std::optional<ErrorRow> row = parseLogLine(line))
            FUZZ_CHECK(row->message.size() <= line.size() && row->file.size() <= line.size());
    }
    return 0;
}
