/*
 * Derives the chosen game's paths and compile parameters from the shared state, falling back to
 * the default parameters when no game is chosen.
 */
#include "core/AppState.h"

#include "core/AppPaths.h"

#include <QDir>

// Cleaning makes "/games/ut/" and "/games/ut" one key; the INI name is kept exactly as given.
QString gameKey(const QString &path, const QString &ini)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path)) + u'|' + ini;
}

AppState::AppState()
    : settingsPath(AppPaths::settingsFile())
{ }

QString AppState::effectiveParams() const
{
    const int chosen = chooser.currentIndex();
    // Params that are set but empty still count as the game's own.
    if (chosen >= 0 && chosen < Games.size() && Games[chosen].Params)
        return *Games[chosen].Params;
    return DefaultParams;
}

void AppState::setEffectiveParams(const QString &params)
{
    const int chosen = chooser.currentIndex();
    if (chosen >= 0 && chosen < Games.size())
        Games[chosen].Params = params;
    else
        DefaultParams = params;
}

QString AppState::systemDir() const
{
    return AppPaths::systemDir(GamePath());
}

QString AppState::gameIniPath() const
{
    return AppPaths::gameIniPath(GamePath(), GameIni());
}

QString AppState::packageFolder(const QString &packageName) const
{
    return AppPaths::packageFolder(GamePath(), packageName);
}
