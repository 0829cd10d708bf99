#include "packages/PackageWatch.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

PackageWatch::PackageWatch(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

PackageWatch::~PackageWatch()
{
    m_pool.waitForDone();
}

void PackageWatch::request(const QString &gamePath, const QStringList &order)
{
    if (gamePath.isEmpty()) {
        // A check still running was for the game that went: its result is not kept.
        ++m_generation;
        m_waiting.reset();
        m_hasResult = false;
        m_result = {};
        m_states.clear();
        m_resultFor = {};
        Q_EMIT checked();
        return;
    }
    const Job job { gamePath, order, m_generation };
    if (m_running)
        m_waiting = job;
    else
        start(job);
}

bool PackageWatch::isCurrent(const QString &gamePath, const QStringList &order) const
{
    return m_hasResult && !m_running && !m_waiting && m_resultFor.gamePath == gamePath && m_resultFor.order == order;
}

void PackageWatch::start(const Job &job)
{
    m_running = true;
    const bool newGame = !m_index || m_indexGame != job.gamePath;
    if (newGame) {
        // Another game's files: a fresh index, so the last game's stay out of this one's cache.
        m_index = std::make_shared<SourceIndex>();
        // One core stays with the window.
        m_index->setThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        m_indexGame = job.gamePath;
    }
    const QString cache = m_useCache ? SourceIndex::cacheFile(job.gamePath) : QString();
    m_pool.start([this, job, index = m_index, cache, load = newGame] {
        if (load && !cache.isEmpty())
            index->load(cache);
        OrderCheck check = checkGameOrder(*index, job.gamePath, job.order);
        if (!cache.isEmpty() && index->hasUnsavedChanges())
            index->save(cache);
        QList<PackageState> states = packageStates(job.gamePath, job.order);
        // Handed back to this object's thread; the destructor waits for this task, so
        // the object is alive when the call is queued.
        QMetaObject::invokeMethod(
            this, [this, job, check = std::move(check), states = std::move(states)] { finish(job, check, states); },
            Qt::QueuedConnection);
    });
}

void PackageWatch::finish(const Job &job, const OrderCheck &check, const QList<PackageState> &states)
{
    m_running = false;
    if (job.generation == m_generation) {
        m_hasResult = true;
        m_resultFor = job;
        m_result = check;
        m_states.clear();
        for (qsizetype i = 0; i < states.size() && i < job.order.size(); ++i)
            m_states.insert(job.order[i].toLower(), states[i]);
    }
    if (m_waiting) {
        const Job next = *m_waiting;
        m_waiting.reset();
        start(next);
    }
    Q_EMIT checked();
}
