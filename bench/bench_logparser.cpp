// Parsing a 1,000,000-line compiler log (1% errors, 2% warnings), against reading and
// splitting the same file into lines, and against grep -c "Error:" on it.
#include "compiler/LogParser.h"
#include "core/LineFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int LineCount = 1000000;

QString g_logPath;

QByteArray generateLog()
{
    QByteArray log;
    log.reserve(LineCount * 80);
    log += "Log: Log file open, 12/18/24 17:06:16\r\n";
    for (int i = 1; i < LineCount; ++i) {
        const int kind = i % 100;
        const QByteArray n = QByteArray::number(i);
        if (kind == 17)
            log += "Error: G:\\Games\\UT2004\\MyMod\\Classes\\Actor" + n + ".uc(" + QByteArray::number(i % 900 + 1) + ") : Error, 'Wave': Bad command or expression\r\n";
        else if (kind == 41 || kind == 83)
            log += "Warning: G:\\Games\\UT2004\\MyMod\\Classes\\Actor" + n + ".uc(216) : Warning, 'CreditBonkX' : unreferenced local variable\r\n";
        else if (kind % 3 == 0)
            log += "Log: Parsing Actor" + n + "\r\n";
        else if (kind % 3 == 1)
            log += "Log: Compiling Actor" + n + "\r\n";
        else
            log += "Log: FactoryCreateText: Class with ClassFactoryUC (0 1 ..\\MyMod\\Classes\\Actor" + n + ".uc)\r\n";
    }
    return log;
}

void perLine(benchmark::State &state)
{
    state.counters["per_line"] = benchmark::Counter(LineCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    const QStringList lines = LineFile::read(g_logPath).lines;
    for (auto _ : state) {
        QList<ErrorRow> rows;
        benchmark::DoNotOptimize(ParseCompilerLog(lines, QStringLiteral("Failed"), QStringLiteral("Done"), rows));
        benchmark::DoNotOptimize(rows.size());
    }
    perLine(state);
}

void BM_ReadSplitAndParse(benchmark::State &state)
{
    for (auto _ : state) {
        const QStringList lines = LineFile::read(g_logPath).lines;
        QList<ErrorRow> rows;
        benchmark::DoNotOptimize(ParseCompilerLog(lines, QStringLiteral("Failed"), QStringLiteral("Done"), rows));
    }
    perLine(state);
}

void BM_GrepCount(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("Error:"), g_logPath});
        grep.waitForFinished(-1);
        benchmark::DoNotOptimize(grep.readAllStandardOutput());
    }
    perLine(state);
}

BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSplitAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_logPath = dir.filePath(QStringLiteral("ucc.log"));
    QFile file(g_logPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(generateLog()) < 0)
        return 1;
    file.close();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
