#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class UiText;

// One place a language-file key goes to. objectName names a child of the window
// (widget or action); empty means the window itself.
struct LanguageBinding {
    enum class Target {
        Text,         // caption of a label, button, check box, action, group box, menu
        ToolTip,      // hint
        AccessibleName, // the name a screen reader gives a control without a caption of its own
        WindowTitle,  // the window's caption
        HeaderColumn, // column `index` of a tree/table view's header
        TabText,      // tab `index` of a QTabWidget, or the tab holding the named page (index -1)
        Custom,       // apply(text) does it (texts with a value filled in later, e.g. PkgSetting)
    };

    QString key;
    QString objectName;
    Target target = Target::Text;
    int index = -1;
    QString prefix; // put in front of the text (the error list's " Line:")
    std::function<void(const QString &)> apply = {};

    // The windows' tables are lists of these.
    static LanguageBinding bind(const QString &key, const QString &objectName, Target target, int index = -1)
    {
        LanguageBinding b;
        b.key = key;
        b.objectName = objectName;
        b.target = target;
        b.index = index;
        return b;
    }
};

using LanguageTable = QList<LanguageBinding>;

// Puts each key's text from ui on the place its binding names. Does nothing while no
// language file was read, so the windows' built-in captions stay. A key the file lacks
// gives an empty caption or hint. Bindings naming a missing child are skipped.
void ApplyLanguage(const UiText &ui, QWidget *root, const LanguageTable &table);
