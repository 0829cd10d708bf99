// Parsing a 1,000,000-line compiler log (the suite's log: 1% errors, 2% warnings), against
// reading and splitting the same file into lines, and against grep -c "Error:" on it; and
// following a compile's progress through the same text as the compiler's output.
#include "BenchSupport.h"

#include "compiler/CompileProgress.h"
#include "compiler/LogParser.h"
#include "core/LineFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int LineCount = 1000000;

// Set by main before any benchmark runs; each benchmark reads the log through this path.
QString g_logPath;

// The counter multiplies LineCount by the iterations, divides by the elapsed time and inverts the
// result, giving time per line: 500 ms per iteration over 1,000,000 lines shows as 500 ns.
void perLine(benchmark::State &state)
{
    state.counters["per_line"]
        = benchmark::Counter(LineCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadAndSplit(benchmark::State &state)
{
    for (auto _ : state) {
        LineFile file = LineFile::read(g_logPath);
        benchmark::DoNotOptimize(file.lines.size());
    }
    perLine(state);
}

void BM_Parse(benchmark::State &state)
{
    // Reading happens outside the loop, so only the parsing is timed.
    const QStringList lines = LineFile::read(g_logPath).lines;
    for (auto _ : state) {
        QList<ErrorRow> rows;
        benchmark::DoNotOptimize(parseCompilerLog(lines, QStringLiteral("Failed"), QStringLiteral("Done"), rows));
        benchmark::DoNotOptimize(rows.size());
    }
    perLine(state);
}

void BM_ReadSplitAndParse(benchmark::State &state)
{
    for (auto _ : state) {
        // Reading is inside the loop here, so this figure covers the whole path from file to rows
        // and compares directly with BM_ReadAndSplit and BM_GrepCount.
        const QStringList lines = LineFile::read(g_logPath).lines;
        QList<ErrorRow> rows;
        benchmark::DoNotOptimize(parseCompilerLog(lines, QStringLiteral("Failed"), QStringLiteral("Done"), rows));
    }
    perLine(state);
}

// The output fed as a pipe hands it over, in 4 KiB pieces.
void BM_FollowProgress(benchmark::State &state)
{
    QFile file(g_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The file is loaded once up front, so disk reads stay out of the timing.
    const QByteArray bytes = file.readAll();
    int reports = 0;
    for (auto _ : state) {
        // A new object each iteration starts from clean progress state, and destroying it also
        // drops its signal connection.
        CompileProgress progress;
        QObject::connect(&progress, &CompileProgress::changed, [&reports] { ++reports; });
        progress.start(QStringList { QStringLiteral("MyModPackage1") });
        // Pieces are cut by size, not at line ends, so feed regularly receives partial lines. The
        // last piece is shortened to fit: 10,000 bytes arrive as 4096, 4096 and 1808.
        for (qsizetype i = 0; i < bytes.size(); i += 4096)
            progress.feed(QByteArrayView(bytes).sliced(i, qMin<qsizetype>(4096, bytes.size() - i)));
        progress.finish();
        benchmark::DoNotOptimize(progress.snapshot().done);
    }
    benchmark::DoNotOptimize(reports);
    perLine(state);
}

void BM_GrepCount(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), { QStringLiteral("-c"), QStringLiteral("Error:"), g_logPath });
        // The -1 disables the default 30-second timeout, so a slow run is measured to its end.
        grep.waitForFinished(-1);
        benchmark::DoNotOptimize(grep.readAllStandardOutput());
    }
    perLine(state);
}

BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSplitAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowProgress)->Unit(benchmark::kMillisecond);
// The work happens in a child process, whose processor time is not counted as this one's, so the
// figure rests on wall time.
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder and the log in it are deleted when dir is destroyed, so it must live until the
    // benchmarks have finished.
    QTemporaryDir dir;
    g_logPath = dir.filePath(QStringLiteral("ucc.log"));
    QFile file(g_logPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bench::generateLog(LineCount)) < 0)
        return 1;
    // Closing flushes buffered bytes, so that grep and the other readers find the complete log.
    file.close();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
