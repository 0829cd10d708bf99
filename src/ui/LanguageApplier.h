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
        Text, // caption of a label, button, check box, action, group box, menu
        ToolTip, // hint
        AccessibleName, // the name a screen reader gives a control without a caption of its own
        WindowTitle, // the window's caption
        HeaderColumn, // column `index` of a tree/table view's header
        TabText, // tab `index` of a QTabWidget, or the tab holding the named page (index -1)
        Custom, // apply(text) does it (texts with a value filled in later, e.g. PkgSetting)
    };

    QString key;
    QString objectName;
    Target target = Target::Text;
    int index = -1;
    QString prefix; // put in front of the text (the error list's " Line:")
    std::function<void(const QString &)> apply = {};

    static LanguageBinding text(const QString &key, const QString &objectName, const QString &prefix = {})
    {
        return make(key, objectName, Target::Text, -1, prefix);
    }
    static LanguageBinding toolTip(const QString &key, const QString &objectName)
    {
        return make(key, objectName, Target::ToolTip, -1, {});
    }
    static LanguageBinding windowTitle(const QString &key, const QString &objectName = {})
    {
        return make(key, objectName, Target::WindowTitle, -1, {});
    }
    static LanguageBinding header(const QString &key, const QString &viewName, int column, const QString &prefix = {})
    {
        return make(key, viewName, Target::HeaderColumn, column, prefix);
    }
    // A tab by its QTabWidget and index, or (index -1) by the name of its page.
    static LanguageBinding tab(const QString &key, const QString &objectName, int index = -1)
    {
        return make(key, objectName, Target::TabText, index, {});
    }
    static LanguageBinding custom(const QString &key, std::function<void(const QString &)> apply)
    {
        LanguageBinding b = make(key, {}, Target::Custom, -1, {});
        b.apply = std::move(apply);
        return b;
    }

    // Any place by its target; the windows' tables are lists of these.
    static LanguageBinding bind(const QString &key, const QString &objectName, Target target, int index = -1)
    {
        return make(key, objectName, target, index, {});
    }

private:
    static LanguageBinding make(const QString &key, const QString &objectName, Target target, int index, const QString &prefix)
    {
        LanguageBinding b;
        b.key = key;
        b.objectName = objectName;
        b.target = target;
        b.index = index;
        b.prefix = prefix;
        return b;
    }
};

using LanguageTable = QList<LanguageBinding>;

// Puts each key's text from ui on the place its binding names. Does nothing while no
// language file was read, so the windows' built-in captions stay. A key the file lacks
// gives an empty caption or hint. Bindings naming a missing child are skipped.
void ApplyLanguage(const UiText &ui, QWidget *root, const LanguageTable &table);
