/*
 * Turns rows of the error list into actions: opening the source, stepping to the next error or
 * warning, and copying as text. A double click or Enter goes through openRow to open, which
 * locates the file and starts the configured editor or, when none is set, calls the URL opener.
 * Ctrl+C goes to copySelection. Rows are read through rowAt from the model the view has at that
 * moment, so no row is kept between actions.
 */
#include "ui/ErrorListActions.h"

#include "compiler/ErrorListModel.h"
#include "core/AppState.h"
#include "core/TextHelpers.h"
#include "games/EditorCommand.h"
#include "games/SourceLocator.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTreeView>

#include <algorithm>

// The view is also the parent, so this object is destroyed with it and m_view is used without a
// null check. The state is held by reference and must outlive both.
ErrorListActions::ErrorListActions(QTreeView *view, AppState &state)
    : QObject(view)
    , m_view(view)
    , m_state(state)
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    // doubleClicked, not activated: styles that activate on a single click would
    // otherwise start the editor whenever a row is selected.
    connect(view, &QAbstractItemView::doubleClicked, this, &ErrorListActions::openRow);
    // The filter sees key events before the view handles them.
    view->installEventFilter(this);
}

void ErrorListActions::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

ErrorRow ErrorListActions::rowAt(const QModelIndex &index) const
{
    // Without a model or a valid index the row is empty, and open then does nothing because its
    // file is blank.
    const QAbstractItemModel *model = m_view->model();
    if (!model || !index.isValid())
        return {};
    auto cell = [&](int column, int role = Qt::DisplayRole) {
        return model->index(index.row(), column, index.parent()).data(role).toString();
    };
    // The file as a path on this machine: the one the editor opens and Copy gives.
    return { cell(ErrorListModel::LineColumn), cell(ErrorListModel::TypeColumn), cell(ErrorListModel::MessageColumn),
        cell(ErrorListModel::FileColumn, ErrorListModel::FullPathRole) };
}

void ErrorListActions::openRow(const QModelIndex &index)
{
    open(rowAt(index));
}

bool ErrorListActions::goToMarked(bool backwards)
{
    const QAbstractItemModel *model = m_view->model();
    if (!model)
        return false;
    const int count = model->rowCount();
    // From the selected row; with none selected (a list just filled) from the start or end.
    const bool selected = m_view->currentIndex().isValid() && m_view->selectionModel()->hasSelection();
    // With nothing selected the start lies one step outside the list, so the first step lands on
    // an end: with 5 rows, -1 + 1 = 0 forwards and 5 - 1 = 4 backwards.
    const int current = selected ? m_view->currentIndex().row() : (backwards ? count : -1);
    const int step = backwards ? -1 : 1;
    // The search starts beside the current row and does not wrap round; when it finds nothing, the
    // selection stays where it was.
    for (int row = current + step; row >= 0 && row < count; row += step) {
        const std::optional<Severity> severity = severityOf(rowAt(model->index(row, 0)));
        if (severity == Severity::Error || severity == Severity::Warning) {
            const QModelIndex index = model->index(row, 0);
            m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(index);
            return true;
        }
    }
    return false;
}

void ErrorListActions::open(const ErrorRow &row)
{
    if (row.file.trimmed().isEmpty())
        return;
    runGuarded(m_view->window(), [&] {
        // Without a game path the locator gets an empty folder, and systemDir is not asked.
        const QString systemDir = m_state.GamePath().isEmpty() ? QString() : m_state.systemDir();
        const QString path = SourceLocator(systemDir).locate(row.file);
        if (!QFileInfo(path).isFile()) {
            warn(QStringLiteral("FileNotFound"), QStringLiteral("The file %s does not exist."), QDir::toNativeSeparators(path));
            return;
        }
        // Read at each opening, so a changed editor setting takes effect without a restart.
        const EditorCommand editor(EditorCommand::readSetting(m_state.settingsPath));
        if (!editor.isSet()) {
            if (!m_openUrl(QUrl::fromLocalFile(path))) {
                warn(QStringLiteral("EditorFailed"),
                    QStringLiteral(
                        "The editor could not be started: %s\\nSet the editor in Options (the ... button beside the game box)."),
                    QDir::toNativeSeparators(path));
                return;
            }
            Q_EMIT opened(path);
            return;
        }
        // toInt gives 0 for a line that is blank or not a number.
        const EditorLaunch launch = editor.launchFor(QDir::toNativeSeparators(path), row.line.toInt());
        if (startEditor(launch).result != EditorStart::Result::Started) {
            warn(QStringLiteral("EditorFailed"),
                QStringLiteral(
                    "The editor could not be started: %s\\nSet the editor in Options (the ... button beside the game box)."),
                launch.program);
            return;
        }
        // Reached only after the editor has started; each failure above warns and returns without
        // the signal.
        Q_EMIT opened(path);
    });
}

QString ErrorListActions::copyLine(const ErrorRow &row)
{
    QString head = row.file.trimmed();
    if (!head.isEmpty() && !row.line.isEmpty())
        head += u'(' + row.line + u')';
    QStringList tail;
    if (!row.type.isEmpty())
        tail.append(row.type);
    if (!row.message.isEmpty())
        tail.append(row.message);
    const QString body = tail.join(QStringLiteral(", "));
    if (head.isEmpty())
        return body;
    return body.isEmpty() ? head : head + QStringLiteral(" : ") + body;
}

QString ErrorListActions::copyText(const QList<ErrorRow> &rows)
{
    QString text;
    for (const ErrorRow &row : rows)
        text += copyLine(row) + u'\n';
    return text;
}

void ErrorListActions::copySelection()
{
    // Whole-row selection selects every cell of a row; each row is copied once.
    QList<int> rows;
    if (QItemSelectionModel *selection = m_view->selectionModel()) {
        for (const QModelIndex &index : selection->selectedIndexes())
            rows.append(index.row());
    }
    // With nothing selected the current row is copied; with no current row either, the clipboard
    // keeps what it has.
    if (rows.isEmpty() && m_view->currentIndex().isValid())
        rows.append(m_view->currentIndex().row());
    if (rows.isEmpty())
        return;
    // std::unique removes only neighbouring duplicates, so the sort must come first. It also puts
    // the rows in list order, however they were selected: 3, 1, 1, 3 becomes 1, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<ErrorRow> copied;
    copied.reserve(rows.size());
    for (int row : rows)
        copied.append(rowAt(m_view->model()->index(row, 0)));
    QGuiApplication::clipboard()->setText(copyText(copied));
}

bool ErrorListActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which the branch
    // below turns into a copy.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep Ctrl+C here even when the window has a shortcut of its own on it.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // Returning true keeps the key from the view; without a current row it goes on to the view
        // as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
            openRow(m_view->currentIndex());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The built-in text stands in when the key has no text. Its line break is written as a backslash
// and an n, which expandMessage expands together with %s.
void ErrorListActions::warn(const QString &key, const QString &builtIn, const QString &value) const
{
    QString text = m_state.ui.text(key);
    if (text.isEmpty())
        text = builtIn;
    ShowMessageDialog(m_state.ui, expandMessage(text, value), MessageKind::Warning, { MessageButton::OK },
        { m_state.ui.text(QStringLiteral("OK")) });
}
