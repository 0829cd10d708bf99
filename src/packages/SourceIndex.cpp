#include "packages/SourceIndex.h"

#include "core/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

struct SourceFile {
    QString path;
    QString stem;
    qint64 modified = 0;
    qint64 size = -1;
};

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
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString classesFolder(const QString &packageDir)
{
    const QStringList entries = QDir(packageDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    const QString found = matchEntry(entries, QStringLiteral("Classes"));
    return found.isEmpty() ? QString() : AppPaths::joinPath(packageDir, found);
}

// Every .uc file under dir, in any letter case, sorted by path.
QList<SourceFile> sourceFiles(const QString &dir, bool withDates)
{
    QList<SourceFile> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString fileName = info.fileName();
        if (fileName.size() < 4 || !fileName.endsWith(QLatin1String(".uc"), Qt::CaseInsensitive))
            continue;
        SourceFile file;
        file.path = path;
        file.stem = fileName.left(fileName.size() - 3);
        if (withDates) {
            file.modified = info.lastModified().toMSecsSinceEpoch();
            file.size = info.size();
        }
        files.append(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const SourceFile &a, const SourceFile &b) { return lessPath(a.path, b.path); });
    return files;
}

// Lower-case names to values, looked up without allocating.
template <typename T>
class NameMap
{
public:
    T *find(QByteArrayView name)
    {
        m_key.resize(size_t(name.size()));
        for (qsizetype i = 0; i < name.size(); ++i)
            m_key[size_t(i)] = char(std::tolower(static_cast<unsigned char>(name[i])));
        const auto it = m_map.find(m_key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    T &operator[](const QString &name) { return m_map[name.toLower().toStdString()]; }

private:
    std::unordered_map<std::string, T> m_map;
    std::string m_key;
};

class Resolver
{
public:
    explicit Resolver(SourceSnapshot &snapshot)
        : m_s(snapshot)
    {
        for (int p = 0; p < m_s.packages.size(); ++p) {
            const PackageSources &package = m_s.packages[p];
            int &index = m_packageIndex[package.name];
            if (index == 0)
                index = p + 1;
            for (const ScriptClass &c : package.classes) {
                QList<Definer> &definers = m_definers[c.name];
                if (definers.isEmpty() || definers.last().package != p)
                    definers.append(Definer{p, &c.name});
                if (c.scan) {
                    for (qsizetype i = 0; i < c.scan->size(); ++i) {
                        if (c.scan->kind(i) == ScriptReference::Function)
                            m_functions[QString::fromLatin1(c.scan->name(i))] = true;
                    }
                }
            }
        }
    }

    void resolve(int p)
    {
        QList<PackageUse> &uses = m_s.uses[p];
        QList<UseWarning> &warnings = m_s.warnings[p];
        std::vector<bool> used(size_t(m_s.packages.size()), false);
        for (const ScriptClass &c : std::as_const(m_s.packages[p].classes)) {
            if (!c.scan)
                continue;
            const ScriptScan &scan = *c.scan;
            for (qsizetype i = 0; i < scan.size(); ++i) {
                const Target target = resolveOne(p, scan, i);
                if (target.package >= 0 && !used[size_t(target.package)]) {
                    used[size_t(target.package)] = true;
                    uses.append(PackageUse{target.package, target.name, c.file, scan.line(i)});
                } else if (target.warning >= 0) {
                    addWarning(warnings, UseWarning::Kind(target.warning), target, c.file, scan.line(i));
                }
            }
        }
    }

private:
    struct Definer {
        int package;
        const QString *name; // the class's file name, for the messages
    };
    struct Target {
        int package = -1; // a listed package used
        int warning = -1; // or a UseWarning::Kind
        QString name;
        QStringList packages;
    };

    bool isListed(int package) const { return package >= 0 && package < m_s.listedCount; }

    int packageIndex(QByteArrayView name)
    {
        const int *index = m_packageIndex.find(name);
        return index ? *index - 1 : -1;
    }

    const Definer *definedBy(const QList<Definer> *definers, int package) const
    {
        if (definers) {
            for (const Definer &d : *definers) {
                if (d.package == package)
                    return &d;
            }
        }
        return nullptr;
    }

    Target resolveOne(int p, const ScriptScan &scan, qsizetype i)
    {
        Target t;
        const ScriptReference::Kind kind = scan.kind(i);
        const QByteArrayView name = scan.name(i);
        const QByteArrayView qualifier = scan.package(i);
        switch (kind) {
        case ScriptReference::Function:
            return t;
        case ScriptReference::ObjLoad: {
            const int q = packageIndex(name);
            if (q != p && isListed(q))
                t.package = q;
            return t;
        }
        case ScriptReference::Cast:
            if (m_functions.find(name))
                return t; // a call of a function of that name
            break;
        default:
            break;
        }

        if (!qualifier.isEmpty()) {
            // A qualified name means the package it names and no other.
            const int q = packageIndex(qualifier);
            if (q < 0 || q == p)
                return t;
            const Definer *d = definedBy(m_definers.find(name), q);
            // Bare Pkg.Name counts only as a class of Pkg: it could be a variable's member.
            if (kind == ScriptReference::Qualified && !d)
                return t;
            t.name = d ? *d->name : QString::fromLatin1(name);
            if (isListed(q)) {
                t.package = q;
            } else if (m_s.packages[q].hasSources()) {
                t.warning = UseWarning::Unlisted;
                t.packages = QStringList{m_s.packages[q].name};
            }
            return t;
        }

        const QList<Definer> *definers = m_definers.find(name);
        if (!definers || definedBy(definers, p))
            return t; // a stock class, or the package's own
        QList<const Definer *> listed, unlisted;
        for (const Definer &d : *definers)
            (isListed(d.package) ? listed : unlisted).append(&d);
        if (listed.size() == 1) {
            t.package = listed.first()->package;
            t.name = *listed.first()->name;
            return t;
        }
        // A call that happens to share a class's name is no reason to warn.
        if (kind == ScriptReference::Cast)
            return t;
        t.name = QString::fromLatin1(name);
        t.warning = listed.isEmpty() ? UseWarning::Unlisted : UseWarning::Ambiguous;
        for (const Definer *d : listed.isEmpty() ? unlisted : listed)
            t.packages.append(m_s.packages[d->package].name);
        return t;
    }

    void addWarning(QList<UseWarning> &warnings, UseWarning::Kind kind, const Target &target, const QString &file, int line)
    {
        for (const UseWarning &w : std::as_const(warnings)) {
            if (w.kind == kind && w.name.compare(target.name, Qt::CaseInsensitive) == 0 && w.packages == target.packages)
                return;
        }
        warnings.append(UseWarning{kind, target.name, target.packages, file, line});
    }

    SourceSnapshot &m_s;
    NameMap<int> m_packageIndex; // index + 1
    NameMap<QList<Definer>> m_definers;
    NameMap<bool> m_functions;
};

} // namespace

int SourceSnapshot::indexOf(const QString &package) const
{
    for (int i = 0; i < listedCount; ++i) {
        if (packages[i].name.compare(package, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void SourceIndex::setThreadCount(int count)
{
    QMutexLocker lock(&m_mutex);
    m_threads = std::max(0, count);
}

void SourceIndex::clear()
{
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
    m_stamp.clear();
}

SourceSnapshot SourceIndex::refresh(const QString &gamePath, const QStringList &packages)
{
    QMutexLocker lock(&m_mutex);
    SourceSnapshot s;
    s.gamePath = gamePath;

    const QStringList folders = gamePath.isEmpty() ? QStringList() : QDir(gamePath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    QStringList listedLower;
    QList<QList<SourceFile>> listedFiles;
    for (const QString &name : packages) {
        PackageSources package;
        package.name = name;
        package.listed = true;
        QList<SourceFile> files;
        const QString folder = AppPaths::isSafePathComponent(name) ? matchEntry(folders, name) : QString();
        if (!folder.isEmpty())
            package.classesDir = classesFolder(AppPaths::joinPath(gamePath, folder));
        // A package listed twice is read once.
        if (!package.classesDir.isEmpty() && !listedLower.contains(name.toLower()))
            files = sourceFiles(package.classesDir, true);
        listedLower.append(name.toLower());
        s.packages.append(package);
        listedFiles.append(files);
    }
    s.listedCount = int(s.packages.size());

    QStringList interesting = packages;
    for (const QString &folder : folders) {
        if (listedLower.contains(folder.toLower()))
            continue;
        PackageSources package;
        package.name = folder;
        package.classesDir = classesFolder(AppPaths::joinPath(gamePath, folder));
        if (package.classesDir.isEmpty())
            continue;
        for (const SourceFile &file : sourceFiles(package.classesDir, false))
            package.classes.append(ScriptClass{file.stem, file.path, nullptr});
        if (!package.hasSources())
            continue;
        listedLower.append(folder.toLower()); // two folders differing in case only: the first
        interesting.append(folder);
        s.packages.append(package);
    }

    const PackageNameSet names(interesting);
    if (names.stamp() != m_stamp) {
        // Bare Pkg.Name is kept by the scan only for these names.
        m_cache.clear();
        m_stamp = names.stamp();
    }

    struct Work {
        const SourceFile *file;
        std::shared_ptr<const ScriptScan> scan;
    };
    std::vector<Work> work;
    QHash<QString, Cached> cache;
    for (int p = 0; p < s.listedCount; ++p) {
        for (const SourceFile &file : std::as_const(listedFiles[p])) {
            ++s.filesListed;
            const auto hit = m_cache.constFind(file.path);
            if (hit != m_cache.constEnd() && hit->modified == file.modified && hit->size == file.size)
                cache.insert(file.path, *hit);
            else
                work.push_back(Work{&file, nullptr});
        }
    }

    const int cores = m_threads > 0 ? m_threads : std::max(1, QThread::idealThreadCount());
    const int threads = int(std::clamp<qsizetype>(qsizetype(work.size()) / 16, 1, cores));
    std::atomic<size_t> nextWork{0};
    const auto worker = [&] {
        for (size_t i = nextWork++; i < work.size(); i = nextWork++) {
            QFile file(work[i].file->path);
            if (!file.open(QIODevice::ReadOnly))
                continue; // read again next time
            const QByteArray bytes = file.readAll();
            work[i].scan = std::make_shared<const ScriptScan>(scanScript(bytes, names));
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();

    for (const Work &w : work) {
        if (!w.scan)
            continue;
        ++s.filesRead;
        cache.insert(w.file->path, Cached{w.file->modified, w.file->size, w.scan});
    }
    m_cache = cache; // forgets the files that are gone

    for (int p = 0; p < s.listedCount; ++p) {
        for (const SourceFile &file : std::as_const(listedFiles[p])) {
            const auto hit = m_cache.constFind(file.path);
            s.packages[p].classes.append(ScriptClass{file.stem, file.path, hit != m_cache.constEnd() ? hit->scan : std::make_shared<const ScriptScan>()});
        }
    }

    s.uses.resize(s.listedCount);
    s.warnings.resize(s.listedCount);
    Resolver resolver(s);
    for (int p = 0; p < s.listedCount; ++p)
        resolver.resolve(p);
    return s;
}
