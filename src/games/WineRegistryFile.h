#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A registry file of a Wine prefix (system.reg = HKLM, user.reg = HKCU), read the way
// Wine reads it: key paths relative to the hive, "\\", "\"" and control-character
// escapes, "\x" with up to four hex digits for characters above 127, values as strings,
// str(N):, dword: or hex(N): data that continues over lines ending in "\".
// Only string values are kept. Key paths are given with single backslashes.
class WineRegistryFile
{
public:
    // A missing or unreadable file gives an empty registry.
    static WineRegistryFile load(const QString &path);
    static WineRegistryFile parse(const QByteArray &bytes);

    bool hasKey(const QString &keyPath) const;
    // Names of the direct sub-keys of keyPath, in file order; letter case is ignored.
    QStringList subKeys(const QString &keyPath) const;
    // A string value (REG_SZ or REG_EXPAND_SZ, also in hex form) of a key; an empty
    // name is the key's default value. Empty when missing or of another type.
    QString stringValue(const QString &keyPath, const QString &valueName) const;

private:
    struct Key {
        QString path;
        QHash<QString, QString> strings; // by case-folded value name
    };
    Key &keyFor(const QString &path);

    QList<Key> m_keys;
    QHash<QString, qsizetype> m_index; // case-folded path -> m_keys index
};
