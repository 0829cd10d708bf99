#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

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

// The files of a compiler log's rows as an editor on this machine opens them: a drive
// path of ucc.exe under Wine through the prefix, a relative one ("..\MyMod\Classes\A.uc")
// from the System folder, each in its real letter case (SourceLocator), or the compiler's
// own text when raw. Folders are looked up once each: a log of many rows names few.
class SourcePaths
{
public:
    // systemDir empty: only drive paths are mapped (a log read alone).
    explicit SourcePaths(const QString &systemDir, bool raw = false);

    QString map(const QString &file);
    // Where the game folder holding systemDir is, and file's path inside it ("MyMod/
    // Classes/A.uc", native separators), or its whole native path when it lies outside.
    QString shortPath(const QString &file, const QString &gamePath);

private:
    struct Folder {
        QString path; // empty when it could not be mapped
        QStringList entries;
    };
    Folder mapFolder(const QString &folder) const;

    SourceLocator m_locator;
    bool m_hasSystem;
    bool m_raw;
    QHash<QString, Folder> m_folders;
    QString m_lastFolderName; // null until a folder is looked up
    Folder m_lastFolder;
};
