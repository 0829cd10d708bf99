#include "core/Language.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "core/IniStore.h"
#include "core/LineFile.h"
#include "core/UiText.h"

#include <QFileInfo>

namespace {

// Whether the line holds a code point no text uses: one not assigned in Unicode, half
// of a surrogate pair, or the mark of bytes that could not be decoded. A UTF-16 file
// shifted by one byte reads as such characters (its CR and LF bytes become U+0A0D).
bool isDamaged(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, line[++i]);
        else if (c.isSurrogate())
            return true;
        if (code == QChar::ReplacementCharacter || QChar::category(code) == QChar::Other_NotAssigned)
            return true;
    }
    return false;
}

} // namespace

bool loadLanguageFile(UiText &ui, const QString &path, QList<qsizetype> *damagedLines)
{
    if (damagedLines)
        damagedLines->clear();
    if (!QFileInfo(path).isFile())
        return false;
    LineFile file;
    try {
        file = LineFile::read(path);
    } catch (const FileError &) {
        // An unreadable file would blank every caption; keep the texts there are.
        return false;
    }
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        if (!isDamaged(file.lines[i]))
            continue;
        file.lines[i].clear();
        if (damagedLines)
            damagedLines->append(i + 1);
    }
    const IniDocument doc = IniDocument::fromLineFile(std::move(file));
    UiText loaded;
    for (const QString &key : UiText::kelvoKeys())
        loaded.set(key, doc.ReadString(UiText::kelvoSection, key));
    for (const QString &key : UiText::messageKeys())
        loaded.set(key, doc.ReadString(UiText::messagesSection, key));
    loaded.setLoaded(true);
    ui = loaded;
    return true;
}

bool LoadLanguage(AppState &state, QList<qsizetype> *damagedLines)
{
    return loadLanguageFile(state.ui, AppPaths::languageFile(state.Language), damagedLines);
}
