/*
 * Merges the game lists of several registry views and creates the registry source that fits the
 * platform the program is built for.
 */
#include "games/GameRegistry.h"

#include "games/WindowsGameRegistry.h"
#include "games/WineGameRegistry.h"

#include <QSet>

QList<InstalledApp> mergeInstalledApps(const QList<QList<InstalledApp>> &views)
{
    QList<InstalledApp> merged;
    QSet<QString> seen;
    for (const QList<InstalledApp> &view : views) {
        for (const InstalledApp &app : view) {
            // The folded name serves only for comparing: "UT2004" followed by "ut2004" leaves
            // "UT2004" with its own folder, even when that folder is empty.
            const QString key = app.name.toCaseFolded();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.append(app);
        }
    }
    return merged;
}

std::unique_ptr<GameRegistry> createSystemGameRegistry()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsGameRegistry>(createNativeRegistryAccess());
#else
    return std::make_unique<WineGameRegistry>(WineGameRegistry::defaultPrefix());
#endif
}
