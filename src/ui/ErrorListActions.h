#pragma once

#include "compiler/ErrorRow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class AppState;
class QModelIndex;
class QTreeView;

// What the error list does beyond showing rows: a double-click or Enter on a row that
// names a file opens it at its line in the user's editor (kelvo.ini [Main] Editor; the
// system's default application when unset), and Copy puts the selected rows on the
// clipboard as "FILE(LINE) : TYPE, MESSAGE", one a line. Attach it once to the view.
class ErrorListActions : public QObject
{
    Q_OBJECT
public:
    ErrorListActions(QTreeView *view, AppState &state);

    // The row under index, read through the view's model (works behind a proxy too).
    ErrorRow rowAt(const QModelIndex &index) const;

    // Opens the file of a row; rows without a file are left alone. A file that does
    // not exist, or an editor that cannot be started, is reported in a warning.
    void openRow(const QModelIndex &index);
    void open(const ErrorRow &row);
    // The next (or previous) error or warning row made current; false when none.
    bool goToMarked(bool backwards = false);
    // The selected rows in list order (the current row when none is selected).
    void copySelection();

    // "FILE(LINE) : TYPE, MESSAGE"; the parts a row lacks are left out with their
    // punctuation, so the summary row copies as its message alone.
    static QString copyLine(const ErrorRow &row);
    static QString copyText(const QList<ErrorRow> &rows); // every line ends in "\n"

    // How a file opens without an editor setting; tests replace QDesktopServices::openUrl.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener);

Q_SIGNALS:
    // The editor or default application was asked to open path (tests wait for it).
    void opened(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void warn(const QString &key, const QString &builtIn, const QString &value) const;

    QTreeView *m_view;
    AppState &m_state;
    UrlOpener m_openUrl;
};
