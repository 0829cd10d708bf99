#pragma once

#include <QPlainTextEdit>

class QSyntaxHighlighter;

// Under the error list: the selected error's source file, read-only, decoded as the
// log and the INIs are (byte-order mark, UTF-8, else the 8-bit code page), with line
// numbers down the side, UnrealScript's keywords, comments and strings highlighted, and
// the error's line marked and scrolled into the middle. A file that cannot be read
// says why in its place.
class SourcePreview : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit SourcePreview(QWidget *parent = nullptr);

    // Shows path with line (1-based; 0 for none) marked; an empty path clears the view.
    void showFile(const QString &path, int line);
    const QString &file() const { return m_file; }
    int markedLine() const { return m_line; }

    // The line numbers' column: its width, and painting it (called by the column).
    int numberWidth() const;
    void paintNumbers(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void markLine();
    // The file's line number of the first line shown (0 unless the file is large).
    int firstLineOffset() const { return m_offset; }

    QWidget *m_numbers;
    QSyntaxHighlighter *m_highlighter;
    QString m_file;
    int m_line = 0;
    int m_offset = 0;
};
