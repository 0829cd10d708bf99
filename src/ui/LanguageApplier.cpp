/*
 * Runs a table of bindings once, in order: each text is built as prefix plus looked-up value, its
 * target is found by name under the root, and a switch on the target kind hands both to a setter.
 * The setters choose the Qt call by casting the object, and mostly let a type they don't handle
 * pass silently. Nothing is kept between runs, so the same table can be applied again after the
 * language changes.
 */
#include "ui/LanguageApplier.h"

#include "core/UiText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

namespace {

// Group boxes and menus call their caption "title"; labels, buttons and actions share a "text"
// property, so one setProperty call serves them without a cast for each class.
void setText(QObject *target, const QString &text)
{
    if (auto *group = qobject_cast<QGroupBox *>(target))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(target))
        menu->setTitle(text);
    else
        target->setProperty("text", text);
}

void setToolTip(QObject *target, const QString &text)
{
    if (auto *action = qobject_cast<QAction *>(target))
        action->setToolTip(text);
    else if (auto *widget = qobject_cast<QWidget *>(target))
        widget->setToolTip(text);
}

void setHeader(QObject *target, int column, const QString &text)
{
    if (column < 0)
        return;
    // The item widgets are QAbstractItemViews too, so they must be tested before the general
    // branch.
    if (auto *tree = qobject_cast<QTreeWidget *>(target)) {
        if (QTreeWidgetItem *header = tree->headerItem(); header && column < tree->columnCount())
            header->setText(column, text);
    } else if (auto *table = qobject_cast<QTableWidget *>(target)) {
        if (column < table->columnCount()) {
            // A table has no header item for a column until one is set; the table takes ownership
            // of the new one.
            if (!table->horizontalHeaderItem(column))
                table->setHorizontalHeaderItem(column, new QTableWidgetItem);
            table->horizontalHeaderItem(column)->setText(text);
        }
    } else if (auto *view = qobject_cast<QAbstractItemView *>(target)) {
        if (QAbstractItemModel *model = view->model(); model && column < model->columnCount())
            model->setHeaderData(column, Qt::Horizontal, text);
    }
}

void setTab(QObject *target, int index, const QString &text)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(target)) {
        if (index >= 0 && index < tabs->count())
            tabs->setTabText(index, text);
        return;
    }
    // A page: the QTabWidget holding it is two parents up (the stacked widget between).
    auto *page = qobject_cast<QWidget *>(target);
    // Only the nearest enclosing tab widget is tried; indexOf gives -1 when the object lies deeper
    // than a page, and then no tab is renamed.
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            if (const int i = tabs->indexOf(page); i >= 0)
                tabs->setTabText(i, text);
            return;
        }
    }
}

} // namespace

void ApplyLanguage(const UiText &ui, QWidget *root, const LanguageTable &table)
{
    if (!ui.isLoaded() || !root)
        return;
    for (const LanguageBinding &b : table) {
        const QString text = b.prefix + ui.value(b.key);
        // Handled before the lookup, since a custom binding has no object name and would otherwise
        // resolve to the root.
        if (b.target == LanguageBinding::Target::Custom) {
            if (b.apply)
                b.apply(text);
            continue;
        }
        QObject *target = b.objectName.isEmpty() ? root : root->findChild<QObject *>(b.objectName);
        if (!target)
            continue;
        switch (b.target) {
        case LanguageBinding::Target::Text:
            setText(target, text);
            break;
        case LanguageBinding::Target::ToolTip:
            setToolTip(target, text);
            break;
        case LanguageBinding::Target::AccessibleName:
            if (auto *w = qobject_cast<QWidget *>(target))
                w->setAccessibleName(text);
            break;
        case LanguageBinding::Target::WindowTitle:
            if (auto *w = qobject_cast<QWidget *>(target))
                w->setWindowTitle(text);
            break;
        case LanguageBinding::Target::HeaderColumn:
            setHeader(target, b.index, text);
            break;
        case LanguageBinding::Target::TabText:
            setTab(target, b.index, text);
            break;
        // Not reached, as the loop has already continued; it keeps the switch complete over the
        // enum.
        case LanguageBinding::Target::Custom:
            break;
        }
    }
}
