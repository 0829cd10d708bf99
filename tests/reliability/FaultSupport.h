#pragma once

#include "core/FileError.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FaultSupport {

// The unprivileged user and group that "nobody" runs as.
inline constexpr uid_t kNobody = 65534;

// What a write run in a child process did.
struct ChildOutcome {
    bool dropped = true; // the child could run as an unprivileged user
    bool threw = false; // the write raised a FileError
    bool finished = false; // the child ended normally
    QString message; // the FileError's text
};

// Runs body in a forked child. Permissions do not bind root, so a root parent's child
// first becomes "nobody"; the files body touches must be open to others.
inline ChildOutcome runUnprivileged(const std::function<void()> &body)
{
    int fds[2];
    if (pipe(fds) != 0) {
        ChildOutcome failed;
        failed.dropped = false;
        return failed;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 || geteuid() == 0)
                _exit(99);
        }
        int code = 0;
        QByteArray text;
        try {
            body();
        } catch (const FileError &e) {
            code = 3;
            text = e.message().toUtf8();
        } catch (...) {
            code = 4;
        }
        if (!text.isEmpty() && write(fds[1], text.constData(), size_t(text.size())) < 0)
            code = 5;
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, qsizetype(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildOutcome outcome;
    outcome.finished = WIFEXITED(status);
    outcome.dropped = !(outcome.finished && WEXITSTATUS(status) == 99);
    outcome.threw = outcome.finished && WEXITSTATUS(status) == 3;
    outcome.message = QString::fromUtf8(text);
    return outcome;
}

// Every file below dir with its bytes, to show that nothing changed and no temporary
// file was left behind.
inline QMap<QString, QByteArray> snapshotTree(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(
        dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QString rel = QDir(dir).relativeFilePath(path);
        if (it.fileInfo().isDir())
            files.insert(rel + u'/', {});
        else
            files.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// Opens the whole tree to every user, so an unprivileged child can read it.
inline void openTree(const QString &dir)
{
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    QFile::setPermissions(dir, all);
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), all);
}

inline void makeReadOnly(const QString &path)
{
    const bool dir = QFileInfo(path).isDir();
    auto p = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (dir)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(path, p);
}

} // namespace FaultSupport
