#pragma once

#include "core/LineFile.h"

#include <QHash>
#include <QList>
#include <QString>

// A sectioned key=value text held in memory. Section and key names compare without
// letter case, values are read trimmed, every line it does not touch is kept as it is.
class IniDocument
{
public:
    static IniDocument fromFile(const QString &path); // a missing file is empty
    static IniDocument fromBytes(const QByteArray &bytes);
    static IniDocument fromLineFile(LineFile file);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    // Writes value exactly as given, for a key whose reader takes the text after "=" as
    // it stands (the editor command, whose quotes around a program path belong to it).
    // value is one line; reading trims its ends.
    void WriteRawString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void EraseSection(const QString &section);
    // Erases the section wherever it stands and adds it anew at the end holding these
    // keys and values, in order (values written as WriteString writes them): one pass
    // where a write per key would scan the file once per key.
    void ReplaceSection(const QString &section, const QList<std::pair<QString, QString>> &entries);

    const LineFile &file() const { return m_file; }
    QByteArray toBytes() const { return m_file.toBytes(); }

    static constexpr int kMaxValueLength = 2047;

private:
    struct Section {
        qsizetype header = -1; // line of "[name]"
        qsizetype end = -1; // one past the section's last line
    };
    void buildIndex() const;
    Section findSection(const QString &section) const;
    qsizetype findKey(const Section &s, const QString &key) const;
    void writeEntry(const QString &section, const QString &key, const QString &entry);

    LineFile m_file;
    mutable bool m_indexed = false;
    mutable QHash<QString, qsizetype> m_keyIndex; // "section\nkey", lower case -> line
};

// A settings-style file on disk: every call reads or writes the file at once, and
// every write replaces the file atomically. A refused write throws
// FileError("Unable to write to <path>").
class IniStore
{
public:
    explicit IniStore(QString path);

    const QString &path() const { return m_path; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void EraseSection(const QString &section);

    // The file as it is now, for many reads in a row.
    IniDocument snapshot() const;
    // Replaces the file with doc in one atomic write.
    void save(const IniDocument &doc);

private:
    IniDocument snapshotForWrite() const;

    QString m_path;
};

// Parses a decimal or "0x" hexadecimal 32-bit integer; false when it is not one.
bool parseIniInteger(QStringView text, int *value);
