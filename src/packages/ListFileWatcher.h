#pragma once

#include <QObject>
#include <QString>

class PackageListModel;
class QFileSystemWatcher;
class QTimer;

// Notices when the INI the package list came from changes on disk (another program,
// kelvo-make or the user's editor): a file watcher, which loses a file replaced by a
// rename and so watches its path again after each change, and a check of the file's
// bytes against those the list was read from or written as.
class ListFileWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ListFileWatcher(const PackageListModel &list, QObject *parent = nullptr);

    // Whether the list's INI now holds other bytes than the list was read from or
    // written as. False for a list that belongs to no INI, or whose INI is gone.
    bool changedOnDisk() const;
    // Checks now (the window gets focus, a run ended) and emits changed() if so.
    void check();

Q_SIGNALS:
    // The INI's bytes are no longer the list's.
    void changed();

private:
    void follow();

    const PackageListModel &m_list;
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;
    QString m_path;
};
