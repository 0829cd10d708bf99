#pragma once

#include <QList>
#include <QString>

#include <memory>

// One sub-key of "Software\Unreal Technology\Installed Apps": the game's key name and
// its "Folder" value, already turned into a folder of this machine (empty when missing).
struct InstalledApp {
    QString name;
    QString folder;

    friend bool operator==(const InstalledApp &, const InstalledApp &) = default;
};

// A source of installed games. Missing keys, files or values are never errors: a source
// that finds nothing returns an empty list.
class GameRegistry
{
public:
    virtual ~GameRegistry() = default;
    virtual QList<InstalledApp> installedApps() const = 0;
};

// Joins the sub-key lists of several registry views in order; the first sighting of a
// name wins. Key names compare without letter case, as the registry does.
QList<InstalledApp> mergeInstalledApps(const QList<QList<InstalledApp>> &views);

// A fixed list, for tests and for callers that gathered the games elsewhere.
class MemoryGameRegistry : public GameRegistry
{
public:
    MemoryGameRegistry() = default;
    explicit MemoryGameRegistry(QList<InstalledApp> apps)
        : m_apps(std::move(apps))
    { }

    void add(const QString &name, const QString &folder) { m_apps.append({ name, folder }); }
    QList<InstalledApp> installedApps() const override { return m_apps; }

private:
    QList<InstalledApp> m_apps;
};

// The registry of this machine: the Windows registry on Windows, the Wine prefix
// ($WINEPREFIX, else ~/.wine) elsewhere.
std::unique_ptr<GameRegistry> createSystemGameRegistry();
