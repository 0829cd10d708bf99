#pragma once

#include <QString>

// Finds on this machine the source file a compiler log names. ucc runs in the game's
// System folder, so a relative path ("..\MyMod\Classes\A.uc") is taken from there. A log
// written under Wine names drive paths ("Z:\home\me\UT2004\...", "C:\UT2004\..."); they go
// through the prefix's dosdevices links (on Windows they are real paths already).
class SourceLocator
{
public:
    // winePrefix empty: the prefix that holds systemDir (a game under .../drive_c), else
    // $WINEPREFIX or ~/.wine.
    explicit SourceLocator(QString systemDir, QString winePrefix = {});

    // The real path, with "/" separators, whether the file exists or not; a component
    // that exists only in other letter case takes the real spelling. Empty for empty.
    QString locate(const QString &logPath) const;

    const QString &winePrefix() const { return m_winePrefix; }

    // The Wine prefix a folder lies in: the parent of a "drive_c" above it that has a
    // "dosdevices" folder beside it. Empty when there is none.
    static QString prefixHolding(const QString &folder);

private:
    QString m_systemDir;
    QString m_winePrefix;
};
