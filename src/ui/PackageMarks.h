#pragma once

#include <QHash>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QString>

class AppState;
class PackageWatch;

// The package list as the window shows it: the list's own items, each package with a
// mark for its state (up to date, sources changed, never compiled, stock, missing) or,
// over it, for an order problem (error or warning); a tooltip saying the state and
// naming each problem with its file and line; the same text as the item's accessible
// description, so a screen reader hears what the mark shows.
class PackageMarks : public QIdentityProxyModel
{
    Q_OBJECT
public:
    PackageMarks(const PackageWatch &watch, const AppState &state, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;

    // The marks again from the watch's last result (after a check, or in another language).
    void refresh();

private:
    struct Mark {
        QIcon icon;
        QString text;
    };
    const PackageWatch &m_watch;
    const AppState &m_state;
    QHash<QString, Mark> m_marks; // by lower-case name
};
