/*
 * Reports when the INI behind the package list no longer holds the list's bytes. A file signal
 * renews the watch and starts a short timer, whose end runs check(); that compares digests and
 * emits changed() only on a real difference.
 */
#include "packages/ListFileWatcher.h"

#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/PackageListModel.h"
#include "packages/EditPackages.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// A writer may replace the file in several steps; the check waits for them to settle.
constexpr int SettleMs = 150;

} // namespace

ListFileWatcher::ListFileWatcher(const PackageListModel &list, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_watcher(new QFileSystemWatcher(this))
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &ListFileWatcher::check);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        follow();
        // Starting a running timer restarts it: signals at 0 and 100 ms give one check at 250 ms.
        m_settle->start();
    });
    connect(&list, &PackageListModel::sourceChanged, this, &ListFileWatcher::follow);
    follow();
}

void ListFileWatcher::follow()
{
    const QString path = m_list.source().status == PackageListModel::Source::Status::Read ? m_list.source().iniPath : QString();
    // An unchanged path is not enough to stop here, as the watcher may have dropped the file after
    // a replacement.
    if (path == m_path && (path.isEmpty() || m_watcher->files().contains(path)))
        return;
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    m_path = path;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_watcher->addPath(path);
}

bool ListFileWatcher::changedOnDisk() const
{
    const PackageListModel::Source &source = m_list.source();
    if (source.status != PackageListModel::Source::Status::Read || source.digest.isEmpty())
        return false;
    bool exists = false;
    QByteArray bytes;
    try {
        bytes = readWholeFile(source.iniPath, &exists);
    } catch (const FileError &) {
        return false; // unreadable for now; a write will say so
    }
    return exists && editPackagesDigest(bytes) != source.digest;
}

void ListFileWatcher::check()
{
    // Tries the watch again, since the file may have been absent when the signal came.
    follow();
    if (changedOnDisk())
        Q_EMIT changed();
}
