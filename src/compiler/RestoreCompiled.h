#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Copies source to target whole or not at all (a temporary file renamed into place),
// with source's permissions and modification time, so the copy is the file that was
// there. Never replaces a target that exists. Returns why it failed; empty on success.
QString copyKeepingTimes(const QString &source, const QString &target);

// Moves source to target: a rename where one file system holds both, otherwise a copy
// as above and then source removed. Never replaces a target that exists. Returns why
// it failed (source then stays); empty on success.
QString moveKeepingTimes(const QString &source, const QString &target);

struct RestoreFailure {
    QString package;
    QString compiledPath; // the <name>.u that could not be put back
    QString heldPath; // the file it would have been, left where it is
    QString reason;
};

struct RestoreReport {
    QStringList restored; // the packages whose compiled file was put back, in order
    QList<RestoreFailure> failures;
};

// The ticked packages' compiled files, set aside for the length of one run in a folder
// of Kelvo's own cache, whatever the backup option says: a run that fails, is stopped,
// cannot start or builds less than asked can always put back what it took away.
// Moving keeps each file's permissions and modification time, so a put-back file is
// the file that was there (and "Tick changed packages" still sees its sources as
// changed since).
class HeldCompiledFiles
{
public:
    HeldCompiledFiles() = default;
    ~HeldCompiledFiles();
    HeldCompiledFiles(const HeldCompiledFiles &) = delete;
    HeldCompiledFiles &operator=(const HeldCompiledFiles &) = delete;

    // Starts a run in systemDir; the held files go to a new folder under parentDir
    // (the user's cache folder, ~/.cache/kelvo/held on Linux, when empty; the window and
    // kelvo-make share it). Returns why no folder could be made.
    QString begin(const QString &systemDir, const QString &parentDir = {});
    // Moves <package>.u aside. Returns why it could not; the file then stays in place
    // and must not be deleted.
    QString hold(const QString &package);
    const QStringList &packages() const { return m_packages; }

    // Ends the run: a package whose compiled file (in any letter case) is there again
    // was rebuilt, and its held file is dropped; every other gets its file back. A
    // file that cannot be put back stays held, and the report names where.
    RestoreReport release();

private:
    QString m_systemDir;
    QString m_folder;
    QStringList m_packages;
};
