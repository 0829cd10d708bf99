#include "core/Language.h"

#include "core/AppPaths.h"
#include "core/AppState.h"
#include "core/FileError.h"
#include "core/IniStore.h"
#include "core/UiText.h"

#include <QFileInfo>

bool LoadLanguageFile(UiText &ui, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    IniDocument doc;
    try {
        doc = IniStore(path).snapshot();
    } catch (const FileError &) {
        // An unreadable file would blank every caption; keep the texts there are.
        return false;
    }
    UiText loaded;
    for (const QString &key : UiText::kelvoKeys())
        loaded.set(key, doc.ReadString(UiText::kelvoSection, key));
    for (const QString &key : UiText::messageKeys())
        loaded.set(key, doc.ReadString(UiText::messagesSection, key));
    loaded.setLoaded(true);
    ui = loaded;
    return true;
}

bool LoadLanguage(AppState &state)
{
    return LoadLanguageFile(state.ui, AppPaths::languageFile(state.Language));
}
