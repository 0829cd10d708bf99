#include "core/AppState.h"

#include "core/AppPaths.h"

AppState::AppState()
    : settingsPath(AppPaths::settingsFile())
{
}

QString AppState::systemDir() const
{
    return AppPaths::systemDir(GamePath);
}

QString AppState::gameIniPath() const
{
    return AppPaths::gameIniPath(GamePath, GameIni);
}

QString AppState::packageFolder(const QString &packageName) const
{
    return AppPaths::packageFolder(GamePath, packageName);
}
