#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct RestoreFailure {
    QString package;
    QString compiledPath; // the <name>.u that could not be put back
    QString backupPath; // its backup, left where it was
    QString reason;
};

struct RestoreReport {
    QStringList restored; // the packages whose compiled file was put back, in order
    QList<RestoreFailure> failures;
};

// After a failed compile: puts each package's last good compiled file back from the
// <name>.u.backup that was made before the run, for the packages whose <name>.u is
// not there. A <name>.u that is there is never touched: the compiler built it in this
// run, or it was never deleted. (Its date says nothing sure: a file system with coarse
// or skewed clocks can date a fresh build before the run's start.) The compiled file
// appears whole or not at all, keeps the backup's date (so the package still shows its
// sources as changed) and never replaces a file that appeared meanwhile. The backup
// is kept either way. A package without a backup is left as it is.
RestoreReport RestoreLastGoodCompiled(const QString &systemDir, const QStringList &packages);
