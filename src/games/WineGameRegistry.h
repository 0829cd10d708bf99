#pragma once

#include "games/GameRegistry.h"

#include <QString>

// The installed games of a Wine prefix: HKLM from system.reg (the 32-bit view under
// Software\Wow6432Node first, then Software), then HKCU from user.reg. A "Folder" such as
// "C:\UT2004" is turned into the real folder through the prefix's dosdevices links.
class WineGameRegistry : public GameRegistry
{
public:
    explicit WineGameRegistry(QString prefix);

    // $WINEPREFIX, else ~/.wine.
    static QString defaultPrefix();

    QList<InstalledApp> installedApps() const override;

    // The real path of a Windows path inside this prefix ("C:\UT2004" ->
    // <prefix>/drive_c/UT2004, "Z:\home\me" -> /home/me). Each component that exists
    // with other letter case takes the real spelling, as Wine would find it. A path on
    // no known drive is returned unchanged; an empty path stays empty.
    QString toHostPath(const QString &windowsPath) const;

private:
    QString m_prefix;
};
