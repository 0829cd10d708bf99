#pragma once

#include "packages/PackageOrder.h"
#include "packages/PackageState.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

// Keeps what the window shows of the chosen game's packages up to date without making
// anyone wait: the order check of the list and each package's state (from file dates).
// Each check runs on a worker thread, on an index of the game folder's sources that
// remembers what it read (kept between runs in the same cache file kelvo-make uses), so
// a check after the first reads only the files changed since. Requests made while a
// check runs fold into one that follows it.
class PackageWatch : public QObject
{
    Q_OBJECT
public:
    explicit PackageWatch(QObject *parent = nullptr);
    // Waits for a running check.
    ~PackageWatch() override;

    // Whether each game's index is kept in the user's cache folder (on by default).
    void setUseCache(bool use) { m_useCache = use; }

    // Checks order against the sources of gamePath. An empty gamePath (no game) drops
    // the last result at once.
    void request(const QString &gamePath, const QStringList &order);
    bool isChecking() const { return m_running; }

    bool hasResult() const { return m_hasResult; }
    const OrderCheck &result() const { return m_result; }
    // The state of each package of the list the last result was made for, by name in
    // lower case.
    const QHash<QString, PackageState> &states() const { return m_states; }
    // Whether the last result was made for exactly this game and order, and no check
    // that would replace it waits or runs.
    bool isCurrent(const QString &gamePath, const QStringList &order) const;

Q_SIGNALS:
    // A check has ended and result() holds it (or the result was dropped).
    void checked();

private:
    struct Job {
        QString gamePath;
        QStringList order;
        quint64 generation = 0;
    };
    void start(const Job &job);
    void finish(const Job &job, const OrderCheck &check, const QList<PackageState> &states);

    QThreadPool m_pool;
    bool m_useCache = true;
    bool m_running = false;
    quint64 m_generation = 0;
    std::optional<Job> m_waiting;
    std::shared_ptr<SourceIndex> m_index; // of m_indexGame's folder
    QString m_indexGame;
    bool m_hasResult = false;
    Job m_resultFor;
    OrderCheck m_result;
    QHash<QString, PackageState> m_states;
};
