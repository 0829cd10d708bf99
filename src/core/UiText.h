#pragma once

#include <QHash>
#include <QString>

// The interface texts, one per language-file key; empty until a language file is read.
class UiText
{
public:
    QString value(const QString &key) const { return m_texts.value(key); }
    void set(const QString &key, const QString &text) { m_texts.insert(key, text); }
    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    void clear()
    {
        m_texts.clear();
        m_loaded = false;
    }

private:
    QHash<QString, QString> m_texts;
    bool m_loaded = false;
};
