#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

QString realWorldDir()
{
    const QString dir = QStringLiteral(KELVO_REALWORLD_DIR);
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray withCrLf(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 16 + 2);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

int runWithFileSizeLimit(qint64 limitBytes, bool ignoreSignal, void (*body)(const QString &), const QString &arg)
{
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (ignoreSignal)
            signal(SIGXFSZ, SIG_IGN);
        body(arg);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

} // namespace TestSupport

#include "core/AppState.h"
#include "packages/GameSelection.h"

#include <QDir>

void TestSupport::chooseGame(AppState &state, const QString &gamePath, const QStringList &packages, const QString &ini)
{
    QDir().mkpath(gamePath + QStringLiteral("/System"));
    QByteArray bytes = "[Editor.EditorEngine]\r\n";
    for (const QString &p : packages)
        bytes += "EditPackages=" + p.toUtf8() + "\r\n";
    writeBytes(gamePath + QStringLiteral("/System/") + ini, bytes);
    applyGameTable(state, {GameEntry{QStringLiteral("Game"), gamePath, ini, true}}, 0);
}
