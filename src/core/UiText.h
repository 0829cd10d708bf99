#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The messages of section Messages, named for what they say; key() gives the name a
// language file uses for each (Msg1 ... Msg14 for the first ones).
enum class Msg {
    CompiledWithoutErrors, // Msg1
    CompileFailed, // Msg2
    CompileSucceeded, // Msg3
    AskRemovePackage, // Msg4
    PackageAlreadyListed, // Msg5
    EnterPackageName, // Msg6
    PackageNameTooShort, // Msg7
    PackageNameInvalid, // Msg8
    AskCreatePackageFolder, // Msg9
    AskSavePackageSettings, // Msg10
    AskCompile, // Msg11
    AskFindGames, // Msg12
    AskSaveChangedList, // Msg13
    FillInGame, // Msg14
    // Kelvo's own: language files written before one existed may lack it.
    AskDeleteAllGames,
    NoGamesFound,
    AskCloseWithoutSettings,
    AskDeleteWithoutSources,
    EditorNotFound,
    EditorTestFailed,
    AskCloseWhileCompiling,
    AskNotInCompilerList,
    AskDropOptions,
    AskRevertList,
    AskIniChanged,
};
inline constexpr Msg kFirstAddedMessage = Msg::AskDeleteAllGames;

// The interface texts, one per language-file key. value() is what the language file
// gave (empty until one is read, and for the window design's keys it lacks); text()
// falls back to the built-in English wording while no language file has been read, so
// no question, warning or caption is ever empty without one. Keys Kelvo added to the
// design's set (addedKeys()) fall back to English also when a file lacks them: language
// files written before a key existed must not blank its caption.
class UiText
{
public:
    QString value(const QString &key) const
    {
        const QString v = m_texts.value(key);
        return v.isEmpty() && isAddedKey(key) ? defaultText(key) : v;
    }
    QString text(const QString &key) const { return m_loaded ? value(key) : defaultText(key); }
    QString text(Msg message) const { return text(key(message)); }
    // A caption whose English wording lives in the window's design: the language file's
    // text once one is read, the given wording until then.
    QString textOr(const QString &key, const QString &builtIn) const { return m_loaded ? value(key) : builtIn; }
    void set(const QString &key, const QString &text) { m_texts.insert(key, text); }
    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    void clear()
    {
        m_texts.clear();
        m_loaded = false;
    }

    // The keys of section KELVO, in reading order, and of section Messages.
    static const QStringList &kelvoKeys();
    static const QStringList &messageKeys();
    static inline const QString kelvoSection = QStringLiteral("KELVO");
    static inline const QString messagesSection = QStringLiteral("Messages");

    // The language-file key of a message.
    static QString key(Msg message);
    // The built-in English text of a key; empty for an unknown key.
    static QString defaultText(const QString &key);
    static QString defaultText(Msg message) { return defaultText(key(message)); }
    // Keys that are not in the window design's set; they are read from the same sections.
    static bool isAddedKey(const QString &key);

private:
    QHash<QString, QString> m_texts;
    bool m_loaded = false;
};
