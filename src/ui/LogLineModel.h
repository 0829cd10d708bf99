#pragma once

#include "compiler/ErrorRow.h"
#include "core/LogText.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <optional>

// The compiler log as the log view shows it: one row per line, the lines held once.
// A log file's text (LogText) is held as its bytes, a row decoded when it is shown; the
// lines printed while a run lasts follow it as strings. Rows longer than DisplayLimit
// show their start only (EditRole gives the whole line); copying gives the whole lines.
class LogLineModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int DisplayLimit = 4096;

    explicit LogLineModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The whole log in one piece: a log file's text (shared, not copied), or lines.
    void setLog(const LogText &log);
    void setLines(QStringList lines);
    void appendLines(const QStringList &lines);
    void clear();

    int lineCount() const { return int(m_log.size() + m_lines.size()); }
    QString line(int row) const { return row < m_log.size() ? m_log.line(row) : m_lines.at(row - m_log.size()); }
    // The row with the most characters, -1 when there are none: it sets the view's width.
    int longestRow() const { return m_longestRow; }
    // The given rows' lines in list order, each once, joined with "\n".
    QString copyText(QList<int> rows) const;

    // How grave a log line is, as the error list would show it: errors (and a crashed
    // compiler's "Critical:" lines) and warnings; none for the rest, notes included.
    // Such lines are marked and tinted.
    static std::optional<Severity> lineSeverity(QStringView line);
    // The error row a line gives when it names a file (a line to open), else none.
    std::optional<ErrorRow> placeOf(int row) const;
    // The next marked row after from going by step (1 or -1); -1 when there is none.
    int nextMarked(int from, int step) const;

private:
    void findLongest(int from);
    qsizetype lengthOf(int row) const;

    LogText m_log;
    QStringList m_lines; // after the log's

    int m_longestRow = -1;
};
