#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

GameEntry gameRow(const QString &name, const QString &path, const QString &ini, const QStringList &moreInis)
{
    GameEntry row;
    row.Name = name;
    row.Path = path;
    row.Ini = ini;
    row.moreInis = moreInis;
    return row;
}

QString realWorldLookedFor()
{
    return QDir::cleanPath(QStringLiteral(KELVO_REALWORLD_DIR));
}

QString realWorldDir()
{
    const QString dir = realWorldLookedFor();
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

bool realWorldRequired()
{
    // Just the exact value 1 counts; unset, empty or "true" leaves the samples optional.
    return qgetenv("KELVO_REQUIRE_REALWORLD") == "1";
}

QString realWorldMissing(const QString &relative)
{
    const QString dir = realWorldLookedFor();
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("the folder of real samples %1 is not there (configure KELVO_REALWORLD_DIR to point at it)")
            .arg(dir);
    if (relative.isEmpty())
        return {};
    const QString path = dir + u'/' + relative;
    if (!QFileInfo::exists(path))
        return QStringLiteral("the real sample %1 is not there").arg(path);
    return {};
}

bool installStandInCompiler(const QString &target)
{
    const QString standIn = QStringLiteral(KELVO_BIN_DIR "/kelvo-ucc-standin");
    QString failure;
    // The first step that fails fills failure and ends the chain. An old target is removed before
    // the copy because QFile::copy does not overwrite.
    if (!QFileInfo(standIn).isExecutable())
        failure = QStringLiteral("the stand-in compiler %1 is not built").arg(standIn);
    else if (QFileInfo::exists(target) && !QFile::remove(target))
        failure = QStringLiteral("cannot replace %1").arg(target);
    else if (!QFile::copy(standIn, target))
        failure = QStringLiteral("cannot copy %1 to %2").arg(standIn, target);
    else if (!QFile::setPermissions(
                 target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther))
        failure = QStringLiteral("cannot make %1 executable").arg(target);
    if (failure.isEmpty())
        return true;
    qWarning("%s", qPrintable(failure));
    return false;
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
    // Room for one extra byte in sixteen plus a final CR LF; with shorter lines the array simply
    // grows.
    out.reserve(data.size() + data.size() / 16 + 2);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // Steps over the LF of a CR LF pair, so "a\r\nb" gets one line end there, while
            // "a\n\rb" gets two.
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    // Empty data stays empty instead of becoming one blank line.
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

int runWithFileSizeLimit(qint64 limitBytes, bool ignoreSignal, void (*body)(const QString &), const QString &arg)
{
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit limit { rlim_t(limitBytes), rlim_t(limitBytes) };
        setrlimit(RLIMIT_FSIZE, &limit);
        // By default SIGXFSZ kills the child, which the wait status shows; when it is ignored, the
        // write itself fails and body sees the error.
        if (ignoreSignal)
            signal(SIGXFSZ, SIG_IGN);
        body(arg);
        // Leaves without the exit handlers and stdio buffers inherited from the parent. The status
        // is 0 whenever body returns, whatever it achieved.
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
    applyGameTable(state, { GameEntry { QStringLiteral("Game"), gamePath, ini, true } }, 0);
}

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

void TestSupport::writeAged(const QString &path, int hoursAgo)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must reach the file before the time is set, or writing it later would renew the
    // modification time.
    QVERIFY(file.flush());
    // Fixed and in UTC, so ages depend on neither clock nor time zone: hoursAgo 2 gives 10:00.
    const QDateTime base(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    QVERIFY(file.setFileTime(base.addSecs(-3600 * hoursAgo), QFileDevice::FileModificationTime));
}
