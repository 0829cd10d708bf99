#pragma once

#include "packages/ScriptScan.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

// A compiled package without sources, and the classes its file defines.
struct CompiledPackage {
    QString name; // the file's name without .u
    QString file; // full path
    QStringList classes;
    QString error; // why the file could not be read; empty when it was
};

// One class file of a package: <Game>/<Package>/Classes/**/<Name>.uc. The compiler
// wants the class inside to have the file's name, so the name comes from the file.
struct ScriptClass {
    QString name;
    QString file; // full path
    std::shared_ptr<const ScriptScan> scan; // null for the packages that are not listed
};

// A folder of the game folder that holds sources, or a listed package without any.
struct PackageSources {
    QString name; // as listed; for a package that is not listed, its folder's name
    QString classesDir; // empty for a package without sources (a stock one such as Engine)
    bool listed = false;
    QList<ScriptClass> classes; // sorted by file path
    bool hasSources() const { return !classes.isEmpty(); }
};

// Where a listed package uses another listed package: its strongest reference to it (a
// superclass, then any other use in code, then default properties), the first of that strength.
struct PackageUse {
    int package = -1; // index into SourceSnapshot::packages (always a listed one)
    QString name; // the class (or object) as Q's file names it, else as written
    QString file;
    int line = 0;
    // Every use of the package is in default properties: the compile does not need it
    // loaded first (the reference stays None, with a warning, when it is not).
    bool inDefaults = false;
};

// A name a listed package uses that the index cannot pin to one listed package.
struct UseWarning {
    enum Kind {
        Unlisted,
        Ambiguous,
        // A class the class declaration builds on (extends, within, dependson) that no
        // source and no compiled package defines; found only when every compiled package
        // of System without sources could be read (SourceSnapshot::compiledKnown).
        Undefined,
    };
    Kind kind = Unlisted;
    QString name; // as written
    // Unlisted: the unlisted packages defining it; Ambiguous: the listed ones; Undefined: none
    QStringList packages;
    QString file;
    int line = 0;
};

// What the sources of a game folder say about one package list. Plain values: a
// snapshot can be handed from a worker thread to the window.
struct SourceSnapshot {
    QString gamePath;
    // The listed packages first, in the order given, then the other folders with
    // sources, by name.
    QList<PackageSources> packages;
    int listedCount = 0;
    // Per listed package (same index): the packages it uses, in the order their first
    // references appear, and the names it uses that are unlisted or ambiguous.
    QList<QList<PackageUse>> uses;
    QList<QList<UseWarning>> warnings;

    int filesListed = 0; // .uc files of listed packages found
    int filesRead = 0; // of those, read by the refresh that gave this snapshot

    // The compiled packages of <gamePath>/System (*.u, any letter case) of no package with
    // sources, by file name: the stock packages, whose classes a source may build on.
    QList<CompiledPackage> compiled;
    // Whether System holds such packages and every one was read: only then is a class
    // that no source and none of them defines known to be defined nowhere.
    bool compiledKnown = false;
    int compiledRead = 0; // of those, read by the refresh that gave this snapshot

    // Index of a listed package, without regard to letter case; -1 when not listed.
    int indexOf(const QString &package) const;
};

// What tells one state of a file from another without reading it: an edit that keeps
// the size and puts the old modification time back (a copy or an unzip keeping dates)
// still moves the change time, which no one can set, and a file put in place by a
// rename has another inode. On Windows: the size and the write and creation times.
struct SourceFileKey {
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0; // the change time (ctime), nanoseconds; Windows: the creation time
    quint64 inode = 0; // 0 where the platform gives none cheaply
    friend bool operator==(const SourceFileKey &a, const SourceFileKey &b)
    {
        return a.size == b.size && a.modified == b.modified && a.changed == b.changed && a.inode == b.inode;
    }
};

// The index of the sources of the listed packages. Keeps what it read, by each file's
// key (SourceFileKey), so that a refresh reads only the files changed since the last one. Safe
// to call from any thread (calls are taken one at a time); it uses no widgets and
// holds nothing shared with other objects.
class SourceIndex
{
public:
    SourceIndex() = default;
    SourceIndex(const SourceIndex &) = delete;
    SourceIndex &operator=(const SourceIndex &) = delete;

    // Lists <gamePath>/*/Classes/**/*.uc (any letter case), reads the new and changed
    // files of the listed packages, and resolves what each listed package uses.
    SourceSnapshot refresh(const QString &gamePath, const QStringList &packages);

    // Files are read on this many threads; 0 (the default) is one per processor core.
    void setThreadCount(int count);
    // Forgets every file read.
    void clear();

    // What was read, kept in a file between runs, so that a new process too reads only
    // the files changed since. save() writes atomically and gives false when it cannot;
    // load() takes over what a save wrote and gives false (taking nothing) for a
    // missing or damaged file, or one of another format.
    bool save(const QString &path);
    bool load(const QString &path);
    // Whether refreshes read or forgot files since the last save() or load().
    bool hasUnsavedChanges() const;
    // Where kelvo-make keeps the index of a game folder's sources: in the user's cache
    // folder, one file per game folder; empty when there is no cache folder. The window
    // may share it.
    static QString cacheFile(const QString &gamePath);

private:
    struct Cached {
        SourceFileKey key;
        std::shared_ptr<const ScriptScan> scan;
    };
    // A compiled package's classes, read again only when its file's key changes; saved
    // with the scans, since every run of kelvo-make would read them again otherwise.
    struct CachedCompiled {
        SourceFileKey key;
        QStringList classes;
        QString error;
    };

    mutable QMutex m_mutex;
    int m_threads = 0;
    QByteArray m_stamp; // the package names the cached scans were made with
    QHash<QString, Cached> m_cache;
    QHash<QString, CachedCompiled> m_compiled; // by path
    SourceSnapshot m_last; // the last answer, and what it was made from
    QStringList m_lastKey;
    bool m_unsaved = false;
};
