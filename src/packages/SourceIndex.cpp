/*
 * Works out which packages the listed packages of a game folder use, by scanning their class
 * sources, and keeps the scans so that a file whose key still matches is not read again.
 * SourceIndex::refresh lists the folders, takes in compiled packages without sources, scans
 * changed files on several threads and hands a SourceSnapshot to a Resolver, which turns
 * references into uses and warnings. Listed packages come first in the snapshot, so an index below
 * listedCount means listed, and the Resolver relies on that. The caches, the stamp of the package
 * names and the last answer are shared under one mutex. save and load carry the caches and the
 * stamp through a binary file that is refused when its format differs.
 */
#include "packages/SourceIndex.h"

#include "core/AppPaths.h"
#include "packages/CompiledPackage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One class file of a listing. The stem is the file name without its three-character extension and
// stands for the class name. The key keeps its default for unlisted packages, whose files are
// listed without dates.
struct SourceFile {
    QString path;
    QString stem;
    SourceFileKey key;
};

// Letter case decides only between paths that are otherwise equal: Foo.uc and foo.uc compare as 0,
// then F sorts before f. Without that tie-break their order, and so the use reported first, could
// vary from run to run.
bool lessPath(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The entry of entries equal to name, the same letter case first.
QString matchEntry(const QStringList &entries, const QString &name)
{
    if (entries.contains(name))
        return name;
    // Where the file system tells letter case apart, several entries can match; the first in the
    // order of entries counts. No match gives an empty string, which callers take as no such
    // folder.
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// Searches the listing instead of testing a fixed path, so the result carries the letter case on
// disk. Empty when packageDir has no such folder, which leaves the package without sources.
QString classesFolder(const QString &packageDir)
{
    const QStringList entries = QDir(packageDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    const QString found = matchEntry(entries, QStringLiteral("Classes"));
    return found.isEmpty() ? QString() : AppPaths::joinPath(packageDir, found);
}

#ifdef Q_OS_UNIX
// Seconds and nanoseconds as one count: 2 s and 5 ns give 2000000005. The widening to 64 bits must
// come before the multiplication.
qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Size and modification time alone would miss a file of equal size whose modification time was set
// back; the status-change time and the inode also tell a rewritten or replaced file apart.
SourceFileKey fileKey(const struct stat &st)
{
#ifdef Q_OS_DARWIN
    return SourceFileKey { qint64(st.st_size), nanoseconds(st.st_mtimespec), nanoseconds(st.st_ctimespec), quint64(st.st_ino) };
#else
    return SourceFileKey { qint64(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim), quint64(st.st_ino) };
#endif
}

// readdir and fstatat: a refresh lists and dates thousands of files, and a QFileInfo
// with its date in local time costs several times as much per file.
void collectSources(const QString &dir, bool withDates, QList<SourceFile> &files, int depth)
{
    // A folder that cannot be opened adds nothing, and the rest of the listing goes on.
    DIR *d = opendir(QFile::encodeName(dir).constData());
    if (!d)
        return;
    // The descriptor belongs to d and is closed by closedir, so it must not be closed on its own.
    // With it fstatat takes bare entry names and no full path has to be built.
    const int fd = dirfd(d);
    while (const dirent *entry = readdir(d)) {
        const char *name = entry->d_name;
        // Without this the recursion would enter the folder itself and its parent. Other names
        // that begin with a dot are kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // The type given by the listing spares a stat call for plain files and folders when no
        // dates are wanted.
        bool isDir = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        struct stat st {
        };
        bool haveStat = false;
        // Some file systems do not report a type, and for a link the target's type is what
        // matters. Flag 0 makes fstatat follow links, so a linked file is kept with its target's
        // size and dates, while a link to nothing fails and is skipped.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            if (fstatat(fd, name, &st, 0) != 0)
                continue;
            haveStat = true;
            // A linked folder is not followed: it could lead round in a circle.
            isDir = S_ISDIR(st.st_mode) && entry->d_type != DT_LNK;
            isFile = S_ISREG(st.st_mode);
        }
        if (isDir) {
            // The first call has depth 0, so folders up to 16 levels below it are read and deeper
            // ones passed over. Every level keeps its directory open while its subfolders are
            // read, so this bounds the open descriptors too.
            if (depth < 16)
                collectSources(dir + u'/' + QFile::decodeName(name), withDates, files, depth + 1);
            continue;
        }
        const size_t length = std::strlen(name);
        // The length test comes first because the others index back from the end; it also refuses
        // a bare ".uc". Setting bit 0x20 folds ASCII case: U (0x55) becomes u (0x75).
        if (!isFile || length < 4 || name[length - 3] != '.' || (name[length - 2] | 0x20) != 'u'
            || (name[length - 1] | 0x20) != 'c')
            continue;
        SourceFile file;
        const QString fileName = QFile::decodeName(name);
        file.path = dir + u'/' + fileName;
        file.stem = fileName.left(fileName.size() - 3);
        if (withDates) {
            // A link was already looked up above, so its result is reused. A file that vanished
            // since the directory was read is left out.
            if (!haveStat && fstatat(fd, name, &st, 0) != 0)
                continue;
            file.key = fileKey(st);
        }
        files.append(std::move(file));
    }
    closedir(d);
}
#else
bool isClassFile(const QString &fileName)
{
    // The size test refuses a name that is nothing but the extension, which would give an empty
    // stem.
    return fileName.size() > 3 && fileName.endsWith(QLatin1String(".uc"), Qt::CaseInsensitive);
}

void collectSources(const QString &dir, bool withDates, QList<SourceFile> &files, int)
{
    // Without the FollowSymlinks flag the iterator does not enter linked folders, so no depth
    // limit is needed and the last parameter goes unused.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!isClassFile(info.fileName()))
            continue;
        SourceFile file;
        file.path = path;
        file.stem = info.fileName().left(info.fileName().size() - 3);
        if (withDates) {
            // What the directory listing gave already; no inode without opening the file.
            file.key.size = info.size();
            // Milliseconds are scaled to nanoseconds, the unit the key has on Unix as well. The
            // creation time stands in for the status-change time.
            file.key.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
            file.key.changed = info.birthTime().toMSecsSinceEpoch() * 1000000;
        }
        files.append(std::move(file));
    }
}
#endif

// The key of one file; false when it is no file that can be dated.
bool keyOf(const QString &path, SourceFileKey &key)
{
#ifdef Q_OS_UNIX
    struct stat st {
    };
    // stat follows links, so a link to a regular file is dated by its target; folders and other
    // special entries are refused.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    key = fileKey(st);
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    key.size = info.size();
    key.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    key.changed = info.birthTime().toMSecsSinceEpoch() * 1000000;
#endif
    return true;
}

// The compiled packages of systemDir: its *.u files (any letter case), sorted by name.
QStringList compiledFiles(const QString &systemDir)
{
    QStringList files;
    for (const QString &name : QDir(systemDir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        // Refuses a bare ".u": refresh cuts two characters off the name and would be left with an
        // empty package name.
        if (name.size() > 2 && name.endsWith(QLatin1String(".u"), Qt::CaseInsensitive))
            files.append(name);
    }
    return files;
}

// A compiled package's classes. The file is mapped, so only the pages of its tables are
// read from a package of megabytes; the files read are those of packages without
// sources, which no compile writes.
CompiledClasses readCompiledFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CompiledClasses failed;
        failed.error = file.errorString();
        return failed;
    }
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it goes to the plain read below.
    if (size > 0) {
        if (uchar *mapped = file.map(0, size)) {
            // The view is valid only until unmap, so the parsing has to be finished first.
            CompiledClasses read = readCompiledClasses(QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size)));
            file.unmap(mapped);
            return read;
        }
    }
    // Reached for an empty file or when mapping failed; nothing was read so far, so readAll still
    // starts at the first byte.
    return readCompiledClasses(file.readAll());
}

// Every .uc file under dir, in any letter case, sorted by path.
QList<SourceFile> sourceFiles(const QString &dir, bool withDates)
{
    QList<SourceFile> files;
    collectSources(dir, withDates, files, 0);
    // Directories list their entries in no fixed order. The sorted order is what makes the first
    // use of a package, and the first place of a warning, the same on each run.
    std::sort(files.begin(), files.end(), [](const SourceFile &a, const SourceFile &b) { return lessPath(a.path, b.path); });
    return files;
}

// Reads the whole file into buffer, which keeps its memory from call to call; false
// when the file cannot be read. expectedSize is a hint from the listing.
bool readFile(const QString &path, qint64 expectedSize, QByteArray &buffer)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    qsizetype size = 0;
    // One byte more than expected leaves room for the read that finds the end: a file of 10000
    // bytes gets 10001, and the second read asks for one byte and returns 0 without the buffer
    // doubling. If the file grew since it was listed, the loop below still reads all of it.
    buffer.resize(std::max<qsizetype>(qsizetype(expectedSize) + 1, 4096));
    for (;;) {
        // A read into no space returns 0 and would pass for the end of the file, so a full buffer
        // grows first.
        if (size == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + size, size_t(buffer.size() - size));
        // A signal interrupted the call before it read anything; the same read is simply tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        size += n;
    }
    ::close(fd);
    // Drops the unused tail, so that the scan sees only bytes of this file and none left from the
    // one before.
    buffer.resize(size);
    return true;
#else
    Q_UNUSED(expectedSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    buffer = file.readAll();
    return file.error() == QFileDevice::NoError;
#endif
}

// Runs body(i, worker) for i in [0, count) on up to threads threads, this one
// included; worker numbers the thread from 0.
template <typename Body> void runParallel(size_t count, int threads, const Body &body)
{
    // Each thread takes the next free index as soon as it is done, so long and short items even
    // out and no index is given out twice. The order in which items finish is not fixed.
    std::atomic<size_t> next { 0 };
    const auto worker = [&](int t) {
        for (size_t i = next++; i < count; i = next++)
            body(i, t);
    };
    // With threads at 1 or below no thread is started and all the work runs here. An exception
    // leaving body on a pool thread would end the program, so body must not throw.
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker, t);
    worker(0);
    // Joining before the return keeps the captured references valid for the threads, and makes
    // what they wrote visible to the caller.
    for (std::thread &t : pool)
        t.join();
}

// Names (without regard to letter case) to values; found with the hashes a scan keeps.
template <typename T> class FoldedMap
{
public:
    T &insert(QByteArrayView name) { return insert(name, foldedHash(name)); }
    // Gives the value of an existing entry, or a new one set to T {}, which is 0 for an int. The
    // reference holds until the next insert, which may move the entries.
    T &insert(QByteArrayView name, std::uint32_t hash)
    {
        if (T *found = find(name, hash))
            return *found;
        // Keeps at most half of the slots in use, so a probe meets a free slot and ends. The 33rd
        // entry needs 66 slots, so a table of 64 grows to 128. Sizes stay powers of two, as the
        // masks require.
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            rehash(std::max<size_t>(64, m_slots.size() * 2));
        m_entries.push_back(Entry { name.toByteArray(), hash, T {} });
        place(m_entries.size() - 1);
        return m_entries.back().value;
    }
    T *find(QByteArrayView name, std::uint32_t hash)
    {
        // Before the first insert there are no slots, and the mask would wrap around to a huge
        // value.
        if (m_slots.empty())
            return nullptr;
        const size_t mask = m_slots.size() - 1;
        // Walks on from the home slot to the first free one. This is enough because entries are
        // not removed, so no gap can open in front of a name placed further along.
        for (size_t slot = hash & mask; m_slots[slot] >= 0; slot = (slot + 1) & mask) {
            Entry &e = m_entries[size_t(m_slots[slot])];
            // The stored hash rules out nearly all other names before any bytes are compared. The
            // hash passed in must be foldedHash of the name, else an existing entry is missed.
            if (e.hash == hash && foldedEquals(e.name, name))
                return &e.value;
        }
        return nullptr;
    }
    const T *find(QByteArrayView name, std::uint32_t hash) const { return const_cast<FoldedMap *>(this)->find(name, hash); }
    const T *find(QByteArrayView name) const { return find(name, foldedHash(name)); }

private:
    struct Entry {
        QByteArray name;
        std::uint32_t hash;
        T value;
    };
    void place(size_t index)
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = m_entries[index].hash & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = std::int32_t(index);
    }
    // Only the slots are built anew, from the hashes kept in the entries; the entries themselves
    // stay in place.
    void rehash(size_t size)
    {
        m_slots.assign(size, -1);
        for (size_t i = 0; i < m_entries.size(); ++i)
            place(i);
    }
    std::vector<Entry> m_entries;
    std::vector<std::int32_t> m_slots;
};

// What the listed packages use, from their scans and every package's class names.
// Read only once built, so the packages can be resolved on several threads.
class Resolver
{
public:
    // Keeps a reference to the snapshot and, in the definers, pointers to class names inside it.
    // The snapshot must outlive the Resolver, and its packages and classes must not change
    // meanwhile.
    explicit Resolver(const SourceSnapshot &snapshot)
        : m_s(snapshot)
    {
        // When a compiled package could not be read, the set would have gaps, so it stays empty
        // and no name is reported as undefined.
        if (m_s.compiledKnown) {
            for (const CompiledPackage &c : m_s.compiled) {
                for (const QString &name : c.classes)
                    m_compiledClasses.insert(name.toLatin1());
            }
        }
        for (int p = 0; p < m_s.packages.size(); ++p) {
            const PackageSources &package = m_s.packages[p];
            // A new entry starts at 0, so indexes are stored one higher: package 0 is kept as 1.
            // Of two packages with the same name the first stays, and listed ones come first.
            int &index = m_packageIndex.insert(package.name.toLatin1());
            if (index == 0)
                index = p + 1;
            for (const ScriptClass &c : package.classes) {
                QList<Definer> &definers = m_definers.insert(c.name.toLatin1());
                // A package that holds a class name in two files counts as one definer, or the
                // name would look ambiguous. Packages are visited in order, so looking at the last
                // definer is enough.
                if (definers.isEmpty() || definers.last().package != p)
                    definers.append(Definer { p, &c.name });
                // Classes of unlisted packages carry no scan, so they add class names here but no
                // functions.
                if (!c.scan)
                    continue;
                for (qsizetype i = 0; i < c.scan->size(); ++i) {
                    if (c.scan->kind(i) == ScriptReference::Function)
                        m_functions.insert(c.scan->name(i), c.scan->nameHash(i));
                }
            }
        }
    }

    // One use of each package p uses: the strongest, the first of its strength (by file
    // name, then line). A superclass is the strongest, since the compile stops there
    // first; then any other use in code; then one in default properties only.
    void resolve(int p, QList<PackageUse> &uses, QList<UseWarning> &warnings) const
    {
        // By used package: its place in uses, and the strength of the use kept there.
        std::vector<int> useOf(size_t(m_s.packages.size()), -1), strengthOf(size_t(m_s.packages.size()), -1);
        for (const ScriptClass &c : m_s.packages[p].classes) {
            if (!c.scan)
                continue;
            const ScriptScan &scan = *c.scan;
            for (qsizetype i = 0; i < scan.size(); ++i) {
                const Target target = resolveOne(p, scan, i);
                if (target.package >= 0) {
                    // A superclass is recognised as a class name on the line of the class
                    // declaration, so another class name written on that line ranks the same. A
                    // plain variable type ranks 1, and anything in the default properties 0.
                    const int strength = scan.inDefaults(i)                                            ? 0
                        : scan.kind(i) == ScriptReference::ClassName && scan.line(i) == scan.classLine ? 2
                                                                                                       : 1;
                    int &use = useOf[size_t(target.package)];
                    int &kept = strengthOf[size_t(target.package)];
                    // An equal strength does not replace the kept use, which is what leaves the
                    // first one standing.
                    if (kept >= strength)
                        continue;
                    kept = strength;
                    // The definer's spelling is preferred to the one in the code. Without a
                    // definer the name appears as written, and for Class.Struct that is the class
                    // in front of the dot.
                    const QString name = target.name
                        ? *target.name
                        : QString::fromLatin1(target.written.isEmpty() ? scan.name(i) : target.written);
                    const PackageUse found { target.package, name, c.file, scan.line(i), strength == 0 };
                    if (use < 0) {
                        // A stronger use found later overwrites this place, so uses keeps the
                        // order in which the packages were first met.
                        use = int(uses.size());
                        uses.append(found);
                    } else {
                        uses[use] = found;
                    }
                } else if (target.warning >= 0) {
                    addWarning(warnings, UseWarning::Kind(target.warning), target,
                        target.written.isEmpty() ? scan.name(i) : target.written, c.file, scan.line(i));
                }
            }
        }
    }

private:
    struct Definer {
        int package;
        const QString *name; // the class's file name, for the messages
    };
    // At most one of package and warning is set; with both at -1 the reference has nothing to
    // report. The pointers lead into the Resolver and its snapshot and are good as long as those
    // are.
    struct Target {
        int package = -1; // a listed package used
        int warning = -1; // or a UseWarning::Kind
        const QString *name = nullptr; // null: as written
        QList<const Definer *> definers;
        int unlisted = -1; // a qualified name's unlisted package
        QByteArrayView written; // the name that was resolved, when not the reference's own
    };

    bool isListed(int package) const { return package >= 0 && package < m_s.listedCount; }

    int packageIndex(QByteArrayView name, std::uint32_t hash) const
    {
        const int *index = m_packageIndex.find(name, hash);
        return index ? *index - 1 : -1;
    }

    // Accepts null, so the result of a failed lookup can be passed on as it is.
    static const Definer *definedBy(const QList<Definer> *definers, int package)
    {
        if (definers) {
            for (const Definer &d : *definers) {
                if (d.package == package)
                    return &d;
            }
        }
        return nullptr;
    }

    // The order of the tests matters: function names first, then a written qualifier, then the
    // package's own classes, then the listed packages, and last the unlisted ones. An earlier
    // match ends the search.
    Target resolveOne(int p, const ScriptScan &scan, qsizetype i) const
    {
        Target t;
        const ScriptReference::Kind kind = scan.kind(i);
        const QByteArrayView name = scan.name(i);
        switch (kind) {
        case ScriptReference::Function:
            return t;
        case ScriptReference::ObjLoad: {
            const int q = packageIndex(name, scan.nameHash(i));
            // Loading the package's own file is no use of another, and loading an unlisted or
            // unknown package gives no warning either.
            if (q != p && isListed(q)) {
                t.package = q;
                // The reference's name is a package here, not a class. Pointing to an empty string
                // instead of leaving null stops resolve from reporting it as the class used.
                t.name = &m_empty;
            }
            return t;
        }
        case ScriptReference::Cast:
            // The functions of all listed packages count, whatever class declares them, so a cast
            // to a class that shares its name with one of them is not seen as a use.
            if (m_functions.find(name, scan.nameHash(i)))
                return t; // a call of a function of that name
            break;
        default:
            break;
        }

        const QList<Definer> *definers = m_definers.find(name, scan.nameHash(i));
        const QByteArrayView qualifier = scan.package(i);
        // The index is -1 both for no qualifier and for an unknown one, which is why the tests
        // below look at the qualifier as well.
        const int q = qualifier.isEmpty() ? -1 : packageIndex(qualifier, scan.packageHash(i));
        if (!qualifier.isEmpty() && q < 0 && kind == ScriptReference::ClassName) {
            // A type written Class.Struct or Class.Enum (var UUnits.EAngleUnit X): a
            // struct or enum declared in a class, so the class is what is used.
            definers = m_definers.find(qualifier, scan.packageHash(i));
            // With UUnits.EAngleUnit and no package called UUnits, the search goes on below as if
            // UUnits alone had been written, and messages name UUnits.
            t.written = qualifier;
        } else if (!qualifier.isEmpty()) {
            // A qualified name means the package it names and no other.
            if (q < 0 || q == p)
                return t;
            const Definer *d = definedBy(definers, q);
            // Bare Pkg.Name counts only as a class of Pkg: it could be a variable's member.
            if (kind == ScriptReference::Qualified && !d)
                return t;
            t.name = d ? d->name : nullptr;
            // The package counts as used even when no class of that name was found in it:
            // Texture'Pkg.Group.Name' names an object, and it still needs Pkg. The name then stays
            // as written.
            if (isListed(q)) {
                t.package = q;
            } else if (m_s.packages[q].hasSources()) {
                t.warning = UseWarning::Unlisted;
                t.unlisted = q;
            }
            return t;
        }

        if (!definers) {
            // No source defines it: a stock class, when a compiled package does. Once every
            // compiled package was read, one the declaration builds on that none defines
            // stops the compile at this line.
            if (m_s.compiledKnown && kind == ScriptReference::ClassName && qualifier.isEmpty() && !scan.inDefaults(i)
                && scan.line(i) == scan.classLine && !m_compiledClasses.find(name, scan.nameHash(i)))
                t.warning = UseWarning::Undefined;
            return t;
        }
        // A package's own class wins over classes of the same name elsewhere, so it is neither a
        // use nor ambiguous.
        if (definedBy(definers, p))
            return t; // the package's own
        const Definer *listed = nullptr;
        int listedCount = 0;
        for (const Definer &d : *definers) {
            if (isListed(d.package)) {
                listed = &d;
                ++listedCount;
            }
        }
        // Exactly one listed definer settles it, even when unlisted packages define the name too.
        if (listedCount == 1) {
            t.package = listed->package;
            t.name = listed->name;
            return t;
        }
        // A call that happens to share a class's name is no reason to warn.
        if (kind == ScriptReference::Cast)
            return t;
        // The count is 0 or at least 2 here. If listed packages A and B both define the class, the
        // warning is Ambiguous and names both; if only the unlisted C does, it is Unlisted and
        // names C.
        t.warning = listedCount == 0 ? UseWarning::Unlisted : UseWarning::Ambiguous;
        for (const Definer &d : *definers) {
            // Picks the group the warning is about: the listed definers when there are any, else
            // the unlisted ones.
            if (isListed(d.package) == (listedCount > 0))
                t.definers.append(&d);
        }
        return t;
    }

    void addWarning(QList<UseWarning> &warnings, UseWarning::Kind kind, const Target &target, QByteArrayView written,
        const QString &file, int line) const
    {
        QStringList packages;
        if (target.unlisted >= 0)
            packages.append(m_s.packages[target.unlisted].name);
        for (const Definer *d : target.definers)
            packages.append(m_s.packages[d->package].name);
        const QString name = QString::fromLatin1(written);
        // The same problem is told once per package, at the first file and line it was met. The
        // other places differ only in where they are.
        for (const UseWarning &w : std::as_const(warnings)) {
            if (w.kind == kind && w.name.compare(name, Qt::CaseInsensitive) == 0 && w.packages == packages)
                return;
        }
        warnings.append(UseWarning { kind, name, packages, file, line });
    }

    const SourceSnapshot &m_s;
    FoldedMap<int> m_packageIndex; // index + 1
    FoldedMap<QList<Definer>> m_definers;
    FoldedMap<bool> m_functions;
    FoldedMap<bool> m_compiledClasses; // only when the snapshot's compiledKnown
    // A lasting empty string for Target::name to point to; a local one would be gone by the time
    // resolve reads it.
    const QString m_empty;
};

} // namespace

int SourceSnapshot::indexOf(const QString &package) const
{
    // Stops at listedCount, so a package that has sources but is not listed gives -1. The result
    // also fits the snapshot's uses and warnings, which hold one list for each listed package.
    for (int i = 0; i < listedCount; ++i) {
        if (packages[i].name.compare(package, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void SourceIndex::setThreadCount(int count)
{
    QMutexLocker lock(&m_mutex);
    // 0 lets refresh use as many threads as the machine has cores; negative counts become 0.
    m_threads = std::max(0, count);
}

void SourceIndex::clear()
{
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
    m_compiled.clear();
    m_stamp.clear();
    m_last = SourceSnapshot();
    // An empty key equals none that refresh builds, since those begin with the game path, so the
    // emptied m_last cannot be handed out as an answer.
    m_lastKey.clear();
}

namespace {

// Eight bytes without a closing zero, so the length has to be given with it wherever it is used.
constexpr char kIndexMagic[8] = { 'K', 'E', 'L', 'V', 'O', 'I', 'D', 'X' };
// The index file's own layout, raised when it changes (2: each file's whole key; 3: the
// compiled packages' classes); stored with the scans' format, so that a change of either
// refuses an older file.
constexpr std::uint32_t kIndexFormat = 3;

std::uint32_t storedFormat()
{
    // The two numbers share one word: layout 3 gives 0x30000, and the scans' number is set into
    // the bits below.
    return ScriptScan::storedFormat() | (kIndexFormat << 16);
}

// Writes the value's bytes in the machine's own order, so T must be a plain number and take must
// read the same type back. The fixed-width types at the calls keep both sides equal.
template <typename T> void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

template <typename T> bool take(QByteArrayView &in, T &value)
{
    if (in.size() < qsizetype(sizeof(T)))
        return false;
    // Copied rather than read through a pointer, because texts of any length come before it and
    // the value may lie at an address that is not aligned for T.
    std::memcpy(&value, in.data(), sizeof(T));
    in = in.sliced(sizeof(T));
    return true;
}

// A four-byte length, then the bytes without a closing zero: a text of 4 letters takes 8 bytes.
void putText(QByteArray &out, const QByteArray &text)
{
    put(out, std::uint32_t(text.size()));
    out += text;
}

// The text is a view into the bytes of in and must be copied before those go away. After a failure
// the length may already be taken off, so the caller has to give up on the whole input.
bool takeText(QByteArrayView &in, QByteArrayView &text)
{
    std::uint32_t size = 0;
    if (!take(in, size) || in.size() < qsizetype(size))
        return false;
    text = in.first(size);
    in = in.sliced(size);
    return true;
}

} // namespace

QString SourceIndex::cacheFile(const QString &gamePath)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || gamePath.isEmpty())
        return {};
    // The absolute path makes a relative and a full spelling of the same folder share one file.
    // Sixteen hex digits of the hash give a short name that is valid on any file system.
    const QByteArray key
        = QCryptographicHash::hash(QDir(gamePath).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return cache + QStringLiteral("/kelvo/order-") + QString::fromLatin1(key) + QStringLiteral(".idx");
}

bool SourceIndex::hasUnsavedChanges() const
{
    QMutexLocker lock(&m_mutex);
    return m_unsaved;
}

bool SourceIndex::save(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Written beside and renamed over the old one, as every file Kelvo replaces; but not
    // forced to the disk first: a cache lost in a crash is only read again. Written a
    // block at a time, so the whole index is never held twice.
    const QString temporary
        = path + QStringLiteral(".%1-%2.tmp").arg(QCoreApplication::applicationPid()).arg(quintptr(this), 0, 16);
    // The process number and this object's address are in the name, so two programs or two indexes
    // saving to the same path do not write into each other's file.
    QFile file(temporary);
    // Opening a file creates no folders, so the folder of path has to exist already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr qsizetype BlockSize = 1 << 20;
    QByteArray out;
    // The room beyond the block takes the entry that crosses its end, so that the buffer seldom
    // has to grow.
    out.reserve(BlockSize + qsizetype(64) * 1024);
    bool written = true;
    // Writes once at least atLeast bytes are gathered. After a failed write nothing more goes to
    // the file, but the buffer is still emptied, so memory stays bounded until the end, where
    // written is checked.
    const auto writeBlock = [&](qsizetype atLeast) {
        if (out.size() < atLeast)
            return;
        written = written && file.write(out) == out.size();
        out.resize(0);
    };
    // load reads the fields back in exactly this order and with these widths; a change here needs
    // the same change there and a higher kIndexFormat.
    out.append(kIndexMagic, sizeof(kIndexMagic));
    put(out, storedFormat());
    putText(out, m_stamp);
    put(out, std::uint32_t(m_cache.size()));
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
        putText(out, it.key().toUtf8());
        put(out, std::int64_t(it->key.size));
        put(out, std::int64_t(it->key.modified));
        put(out, std::int64_t(it->key.changed));
        put(out, std::uint64_t(it->key.inode));
        // The pointer is not null: refresh caches only files that were scanned, and load makes a
        // scan for every entry.
        it->scan->appendTo(out);
        writeBlock(BlockSize);
    }
    put(out, std::uint32_t(m_compiled.size()));
    for (auto it = m_compiled.cbegin(); it != m_compiled.cend(); ++it) {
        putText(out, it.key().toUtf8());
        put(out, std::int64_t(it->key.size));
        put(out, std::int64_t(it->key.modified));
        put(out, std::int64_t(it->key.changed));
        put(out, std::uint64_t(it->key.inode));
        putText(out, it->error.toUtf8());
        put(out, std::uint32_t(it->classes.size()));
        for (const QString &name : it->classes)
            putText(out, name.toUtf8());
        writeBlock(BlockSize);
    }
    // Writes what is left, however little it is.
    writeBlock(0);
    // The file has its own buffer, so a full disk may show only at the flush. Checking before the
    // rename keeps the old index in place when that happens.
    if (!written || !file.flush()) {
        file.remove();
        return false;
    }
    file.close();
#ifdef Q_OS_UNIX
    // On Unix rename replaces an existing file in one step, so a reader finds either the old index
    // or the new one.
    const bool renamed = ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
#else
    // QFile::rename refuses to overwrite, so the old file has to go first.
    QFile::remove(path);
    const bool renamed = QFile::rename(temporary, path);
#endif
    if (!renamed) {
        QFile::remove(temporary);
        return false;
    }
    m_unsaved = false;
    return true;
}

// Everything is read into local tables, and the members are replaced only after the last byte
// proved right. On failure the index keeps what it had. The lock is taken just for the exchange,
// so reading a large file holds nobody up.
bool SourceIndex::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QByteArrayView in(bytes);
    std::uint32_t format = 0, count = 0;
    QByteArrayView stamp;
    if (!in.startsWith(QByteArrayView(kIndexMagic, sizeof(kIndexMagic))))
        return false;
    in = in.sliced(sizeof(kIndexMagic));
    if (!take(in, format) || format != storedFormat() || !takeText(in, stamp) || !take(in, count))
        return false;
    QHash<QString, Cached> cache;
    cache.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        QByteArrayView name;
        std::int64_t size = 0, modified = 0, changed = 0;
        std::uint64_t inode = 0;
        auto scan = std::make_shared<ScriptScan>();
        if (!takeText(in, name) || !take(in, size) || !take(in, modified) || !take(in, changed) || !take(in, inode)
            || !ScriptScan::readFrom(in, *scan))
            return false;
        cache.insert(QString::fromUtf8(name), Cached { SourceFileKey { size, modified, changed, inode }, std::move(scan) });
    }
    QHash<QString, CachedCompiled> compiled;
    if (!take(in, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        QByteArrayView path, error;
        std::int64_t size = 0, modified = 0, changed = 0;
        std::uint64_t inode = 0;
        std::uint32_t classCount = 0;
        // A class name takes at least the 4 bytes of its length, so with 40 bytes left there can
        // be no more than 10. This check comes before the reserve, so that a damaged count cannot
        // ask for a huge amount of memory.
        if (!takeText(in, path) || !take(in, size) || !take(in, modified) || !take(in, changed) || !take(in, inode)
            || !takeText(in, error) || !take(in, classCount) || classCount > std::uint32_t(in.size()) / 4)
            return false;
        CachedCompiled entry { SourceFileKey { size, modified, changed, inode }, {}, QString::fromUtf8(error) };
        entry.classes.reserve(classCount);
        for (std::uint32_t c = 0; c < classCount; ++c) {
            QByteArrayView name;
            if (!takeText(in, name))
                return false;
            entry.classes.append(QString::fromUtf8(name));
        }
        compiled.insert(QString::fromUtf8(path), entry);
    }
    // Bytes left over mean that the file is not what save wrote, so all of it is refused.
    if (!in.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    m_cache = std::move(cache);
    m_compiled = std::move(compiled);
    // The stamp is still a view into bytes, which ends with this function, so it is copied.
    m_stamp = stamp.toByteArray();
    // The last answer came from the old caches. Dropping it and its key makes the next refresh
    // resolve again.
    m_last = SourceSnapshot();
    m_lastKey.clear();
    m_unsaved = false;
    return true;
}

// Lists the folders, takes in the compiled packages, matches the files to the cache, scans the
// rest and resolves. The lock is held throughout, since the worker threads read the caches without
// one of their own.
SourceSnapshot SourceIndex::refresh(const QString &gamePath, const QStringList &packages)
{
    QMutexLocker lock(&m_mutex);
    SourceSnapshot s;
    s.gamePath = gamePath;
    // Everything the resolution depends on besides the files' contents.
    QStringList key { gamePath };

    // QDir takes an empty path as the current folder, so no game path has to give no folders at
    // all.
    const QStringList folders = gamePath.isEmpty()
        ? QStringList()
        : QDir(gamePath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    const int cores = m_threads > 0 ? m_threads : std::max(1, QThread::idealThreadCount());

    // Every package's folders, listed on all cores: thousands of files are dated here.
    // A package listed twice is read once; of two folders differing in letter case
    // only, the first counts.
    QStringList seen; // lower case
    std::vector<bool> firstListing;
    for (const QString &name : packages) {
        // Asked before the name joins seen: Core followed by core gives true, then false. The
        // second keeps its place in the answer but gets no files.
        firstListing.push_back(!seen.contains(name.toLower()));
        seen.append(name.toLower());
    }
    QStringList unlisted;
    for (const QString &folder : folders) {
        // Listed names are in seen even when they have no folder, so what is left here are folders
        // nobody listed, one for each name regardless of letter case.
        if (!seen.contains(folder.toLower())) {
            seen.append(folder.toLower());
            unlisted.append(folder);
        }
    }
    struct Listing {
        QString classesDir;
        QList<SourceFile> files;
    };
    // Listed packages first, then the unlisted ones. The size is fixed before the threads start,
    // so each can fill its own element.
    std::vector<Listing> listings(size_t(packages.size() + unlisted.size()));
    runParallel(listings.size(), int(std::min<size_t>(size_t(cores), listings.size())), [&](size_t i, int) {
        const bool listed = i < size_t(packages.size());
        const QString &name = listed ? packages[qsizetype(i)] : unlisted[qsizetype(i) - packages.size()];
        // Only names given by the caller need checking, as unlisted ones come from the folder
        // listing itself. A refused or unmatched name leaves the listing empty, and the package
        // stays in the answer without sources.
        const QString folder = !listed ? name : AppPaths::isSafePathComponent(name) ? matchEntry(folders, name) : QString();
        if (!folder.isEmpty())
            listings[i].classesDir = classesFolder(AppPaths::joinPath(gamePath, folder));
        // Only files of listed packages are scanned and cached, so only they need dates; of the
        // others the names are enough.
        if (!listings[i].classesDir.isEmpty() && (!listed || firstListing[i]))
            listings[i].files = sourceFiles(listings[i].classesDir, listed);
    });

    QList<QList<SourceFile>> listedFiles;
    for (qsizetype i = 0; i < packages.size(); ++i) {
        PackageSources package;
        package.name = packages[i];
        package.listed = true;
        package.classesDir = listings[size_t(i)].classesDir;
        // The folder is part of the key, so a Classes folder that appears, vanishes or is renamed
        // makes a new answer necessary even when no file has to be read.
        key.append(package.name + u':' + package.classesDir);
        s.packages.append(package);
        listedFiles.append(listings[size_t(i)].files);
    }
    // Taken before any unlisted package is appended; this number is what separates the two groups
    // from here on.
    s.listedCount = int(s.packages.size());

    QStringList interesting = packages;
    for (qsizetype i = 0; i < unlisted.size(); ++i) {
        const Listing &listing = listings[size_t(packages.size() + i)];
        if (listing.files.isEmpty())
            continue;
        PackageSources package;
        package.name = unlisted[i];
        package.classesDir = listing.classesDir;
        // No scan for these: they serve as definers of class names, and their own uses are not
        // looked for.
        for (const SourceFile &file : listing.files)
            package.classes.append(ScriptClass { file.stem, file.path, nullptr });
        interesting.append(package.name);
        key.append(package.name);
        // The class names of an unlisted package affect the answer but the contents of its files
        // do not, so paths without dates are enough.
        for (const ScriptClass &c : std::as_const(package.classes))
            key.append(c.file);
        s.packages.append(package);
    }

    // The compiled packages of no package with sources: the names a class may build on
    // besides those the sources define.
    const QString system = matchEntry(folders, QStringLiteral("System"));
    if (!system.isEmpty()) {
        QSet<QString> withSources; // lower case
        for (int p = 0; p < s.listedCount; ++p) {
            // A listed package without class files is not entered, so its compiled file is still
            // read and its classes are known.
            if (!listedFiles[p].isEmpty())
                withSources.insert(s.packages[p].name.toLower());
        }
        for (qsizetype p = s.listedCount; p < s.packages.size(); ++p)
            withSources.insert(s.packages[p].name.toLower());
        const QString systemDir = AppPaths::joinPath(gamePath, system);
        for (const QString &fileName : compiledFiles(systemDir)) {
            const QString name = fileName.chopped(2);
            if (!withSources.contains(name.toLower()))
                s.compiled.append(CompiledPackage { name, AppPaths::joinPath(systemDir, fileName), {}, {} });
        }
    }
    {
        std::vector<SourceFileKey> keys(size_t(s.compiled.size()));
        std::vector<bool> dated(size_t(s.compiled.size()), false);
        std::vector<bool> read(size_t(s.compiled.size()), false);
        // data() makes the list's storage unshared here, on one thread. The threads then write
        // through the plain pointer and do not go through the list.
        CompiledPackage *compiled = s.compiled.data();
        // One thread for every 8 packages, at least one and no more than the cores: 40 packages
        // get 5 threads. A few lookups are not worth starting threads for.
        runParallel(size_t(s.compiled.size()), int(std::clamp<qsizetype>(s.compiled.size() / 8, 1, cores)), [&](size_t i, int) {
            CompiledPackage &c = compiled[i];
            dated[i] = keyOf(c.file, keys[i]);
            const auto hit = m_compiled.constFind(c.file);
            if (dated[i] && hit != m_compiled.constEnd() && hit->key == keys[i]) {
                c.classes = hit->classes;
                c.error = hit->error;
                return;
            }
            CompiledClasses classes = readCompiledFile(c.file);
            c.classes = std::move(classes.classes);
            c.error = std::move(classes.error);
            read[i] = true;
        });
        QHash<QString, CachedCompiled> kept;
        // One package that failed to read or could not be dated makes this false, as a class that
        // seems undefined might be in it. So does having no compiled package at all.
        bool known = !s.compiled.isEmpty();
        for (qsizetype i = 0; i < s.compiled.size(); ++i) {
            const CompiledPackage &c = s.compiled[i];
            known = known && dated[size_t(i)] && c.error.isEmpty();
            s.compiledRead += read[size_t(i)] ? 1 : 0;
            if (!dated[size_t(i)])
                continue;
            // A package that failed is kept with its error, so a damaged file is not read on every
            // refresh, only after its key changes.
            kept.insert(c.file, CachedCompiled { keys[size_t(i)], c.classes, c.error });
            const SourceFileKey &k = keys[size_t(i)];
            key.append(QStringLiteral("%1:%2:%3:%4:%5").arg(c.file).arg(k.size).arg(k.modified).arg(k.changed).arg(k.inode));
        }
        // A new or changed file shows in compiledRead, and one that is gone shows in the smaller
        // number of entries, so together they catch every change worth saving.
        m_unsaved = m_unsaved || s.compiledRead > 0 || kept.size() != m_compiled.size();
        m_compiled = std::move(kept);
        s.compiledKnown = known;
    }

    const PackageNameSet names(interesting);
    if (names.stamp() != m_stamp) {
        // Bare Pkg.Name is kept by the scan only for these names.
        m_unsaved = m_unsaved || !m_cache.isEmpty();
        m_cache.clear();
        m_stamp = names.stamp();
    }

    struct Work {
        // Points into listedFiles, which must stay unchanged until the scans are stored. The loops
        // go through as_const so that they do not make the lists copy themselves.
        const SourceFile *file;
        std::shared_ptr<const ScriptScan> scan;
    };
    std::vector<Work> work;
    QHash<QString, Cached> cache;
    for (int p = 0; p < s.listedCount; ++p) {
        for (const SourceFile &file : std::as_const(listedFiles[p])) {
            ++s.filesListed;
            key.append(file.path);
            const auto hit = m_cache.constFind(file.path);
            if (hit != m_cache.constEnd() && hit->key == file.key)
                cache.insert(file.path, *hit);
            else
                work.push_back(Work { &file, nullptr });
        }
    }
    // A changed file would be in work, and every other input is in the key, files that vanished
    // included. Comparing both therefore covers what the resolution depends on.
    if (work.empty() && key == m_lastKey)
        return m_last; // nothing changed: the last answer stands (and read no file)

    // One thread for every 16 files: 100 files get 6 threads, if there are that many cores.
    const int threads = int(std::clamp<qsizetype>(qsizetype(work.size()) / 16, 1, cores));
    auto buffers = std::vector<QByteArray>(size_t(threads)); // one per thread, kept from file to file
    runParallel(work.size(), threads, [&](size_t i, int worker) {
        QByteArray &buffer = buffers[size_t(worker)];
        // The scan keeps copies of the names it finds, so the buffer can take the next file at
        // once. A failed read leaves the scan null.
        if (readFile(work[i].file->path, work[i].file->key.size, buffer))
            work[i].scan = std::make_shared<const ScriptScan>(scanScript(buffer, names));
    });
    for (const Work &w : work) {
        if (!w.scan)
            continue; // unreadable: read again next time
        ++s.filesRead;
        cache.insert(w.file->path, Cached { w.file->key, w.scan });
    }
    // Files that are gone need no reading, so they show only as a smaller cache.
    m_unsaved = m_unsaved || !work.empty() || cache.size() != m_cache.size();
    m_cache = cache; // forgets the files that are gone

    // One empty scan shared by the files that could not be read. Their classes still count as
    // defined, though no references are known.
    const auto empty = std::make_shared<const ScriptScan>();
    for (int p = 0; p < s.listedCount; ++p) {
        for (const SourceFile &file : std::as_const(listedFiles[p])) {
            const auto hit = m_cache.constFind(file.path);
            s.packages[p].classes.append(ScriptClass { file.stem, file.path, hit != m_cache.constEnd() ? hit->scan : empty });
        }
    }

    // Sized beforehand, so each thread fills the lists of its own package and the order does not
    // depend on which finishes first.
    std::vector<QList<PackageUse>> uses(size_t(s.listedCount));
    std::vector<QList<UseWarning>> warnings(size_t(s.listedCount));
    {
        // Built on this thread and then only read by the others. Its block ends before s is
        // changed, since it points into s.
        const Resolver resolver(s);
        runParallel(size_t(s.listedCount), int(std::clamp(s.listedCount / 4, 1, cores)),
            [&](size_t p, int) { resolver.resolve(int(p), uses[p], warnings[p]); });
    }
    s.uses = QList<QList<PackageUse>>(uses.begin(), uses.end());
    s.warnings = QList<QList<UseWarning>>(warnings.begin(), warnings.end());

    m_last = s;
    // The kept copy reports nothing read, because it is handed out when a refresh had nothing to
    // read. The caller of this run still gets the real counts in s.
    m_last.filesRead = 0;
    m_last.compiledRead = 0;
    m_lastKey = key;
    return s;
}
