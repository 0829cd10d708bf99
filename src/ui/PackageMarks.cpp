/*
 * Lays marks over the package list without touching the list itself. refresh() builds a table of
 * icons and texts from the watch's last result, and data() answers the icon, tooltip and
 * accessible description roles from it, leaving other roles to the source model. The table goes by
 * name, not row, so a mark follows its package when the list is reordered.
 */
#include "ui/PackageMarks.h"

#include "core/AppState.h"
#include "packages/PackageWatch.h"
#include "ui/MarkIcons.h"

PackageMarks::PackageMarks(const PackageWatch &watch, const AppState &state, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_watch(watch)
    , m_state(state)
{ }

QVariant PackageMarks::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole && role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
        return QIdentityProxyModel::data(index, role);
    // While there are no marks at all, not even the blank picture is given, so the names are not
    // indented.
    if (m_marks.isEmpty() || !index.isValid())
        return {};
    // This comes back into data() with the display role, which the first test passes on to the
    // source model, so it does not recurse further.
    const auto found = m_marks.constFind(index.data(Qt::DisplayRole).toString().toLower());
    if (role == Qt::DecorationRole)
        // Every item has a picture of the same size, so the names stay in line.
        return found == m_marks.cend() ? blankMarkIcon() : found->icon;
    return found == m_marks.cend() ? QVariant() : found->text;
}

void PackageMarks::refresh()
{
    // Built aside and swapped in at the end. A result for another game leaves it empty, which
    // removes the old marks.
    QHash<QString, Mark> marks;
    if (m_watch.hasResult() && m_watch.result().sources.gamePath == m_state.GamePath()) {
        const OrderReport &report = m_watch.result().report;
        const UiText &ui = m_state.ui;
        for (const QString &name : m_state.packages.names()) {
            const auto state = m_watch.states().constFind(name.toLower());
            const QList<OrderProblem> problems = report.problemsOf(name);
            const bool error = std::any_of(problems.begin(), problems.end(), [](const OrderProblem &p) { return p.isError(); });
            Mark mark;
            // The graver sign shows: an order error, a package the compiler cannot find,
            // an order warning, then the state.
            if (error)
                mark.icon = severityIcon(Severity::Error);
            else if (state != m_watch.states().cend() && *state == PackageState::Missing)
                mark.icon = packageStateIcon(PackageState::Missing);
            else if (!problems.isEmpty())
                mark.icon = severityIcon(Severity::Warning);
            else if (state != m_watch.states().cend())
                mark.icon = packageStateIcon(*state);
            QStringList lines;
            if (state != m_watch.states().cend())
                lines.append(packageStateText(*state, ui));
            const QString order = orderTooltip(report, name, ui);
            if (!order.isEmpty())
                lines.append(order);
            mark.text = lines.join(u'\n');
            // A package with neither icon nor text gets no entry; data() then gives it the blank
            // picture and no tooltip.
            if (!mark.icon.isNull() || !mark.text.isEmpty())
                marks.insert(name.toLower(), mark);
        }
    }
    // Empty before and after means nothing to repaint; if only the new table is empty, the views
    // still have to be told.
    if (marks.isEmpty() && m_marks.isEmpty())
        return;
    m_marks = std::move(marks);
    // With no rows the last index would be row -1, which is not valid for dataChanged.
    if (rowCount() > 0)
        Q_EMIT dataChanged(
            index(0, 0), index(rowCount() - 1, 0), { Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole });
}
