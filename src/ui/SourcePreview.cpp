/*
 * Shows a source file read-only, coloured as UnrealScript, with one line marked and centred.
 * showFile reads the text, cuts a large file down to a window around the wanted line and hands
 * over to markLine, which finds the block and scrolls to it. A block's number in the document and
 * its line number in the file differ by m_offset plus one, so painting and marking must both allow
 * for the offset. The number column is a child widget in the left viewport margin that passes its
 * painting back to the preview.
 */
#include "ui/SourcePreview.h"

#include "core/FileError.h"
#include "core/LineFile.h"
#include "ui/MarkIcons.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {

// Larger files show the lines around the error only: a preview is for reading the
// place, and laying out megabytes would hold up the window.
constexpr qint64 kWholeFileLimit = qint64(4) * 1024 * 1024;
// Taken on each side of the wanted line, so at most 801 lines are laid out.
constexpr int kLinesAround = 400;

// UnrealScript as the preview colours it: keywords, comments (// to the line's end,
// /* */ across lines), strings "..." and names '...'.
class UnrealScriptHighlighter : public QSyntaxHighlighter
{
public:
    explicit UnrealScriptHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
    {
        m_keyword.setForeground(QColor(0x78, 0xa9, 0xff));
        m_keyword.setFontWeight(QFont::Bold);
        m_comment.setForeground(QColor(0x8d, 0x8d, 0x8d));
        m_comment.setFontItalic(true);
        m_string.setForeground(QColor(0x42, 0xbe, 0x65));
        m_name.setForeground(QColor(0xd4, 0xbb, 0xff));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        static const QSet<QString> keywords = [] {
            QSet<QString> set;
            for (const char *k : { "abstract", "array", "assert", "auto", "bool", "break", "byte", "case", "class", "coerce",
                     "config", "const", "continue", "cpptext", "default", "defaultproperties", "delegate", "dependson", "do",
                     "else", "enum", "event", "exec", "expands", "extends", "false", "final", "float", "for", "foreach",
                     "function", "globalconfig", "goto", "if", "ignores", "latent", "local", "localized", "name", "native",
                     "nativereplication", "new", "none", "noexport", "operator", "optional", "out", "placeable", "postoperator",
                     "preoperator", "private", "protected", "reliable", "replication", "return", "self", "simulated", "singular",
                     "state", "static", "string", "struct", "super", "switch", "transient", "true", "unreliable", "until", "var",
                     "while", "within", "int", "class'", "structdefaultproperties" })
                set.insert(QString::fromLatin1(k));
            return set;
        }();
        int i = 0;
        const int n = int(text.size());
        if (previousBlockState() == 1) {
            const int end = int(text.indexOf(QLatin1String("*/")));
            if (end < 0) {
                setFormat(0, n, m_comment);
                setCurrentBlockState(1);
                return;
            }
            setFormat(0, end + 2, m_comment);
            i = end + 2;
        }
        // Set before the scan, so that each way out leaves 0 unless an unclosed comment sets 1
        // again.
        setCurrentBlockState(0);
        while (i < n) {
            const QChar c = text[i];
            if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
                setFormat(i, n - i, m_comment);
                return;
            }
            if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
                const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
                if (end < 0) {
                    setFormat(i, n - i, m_comment);
                    setCurrentBlockState(1);
                    return;
                }
                setFormat(i, end + 2 - i, m_comment);
                i = end + 2;
                continue;
            }
            if (c == u'"' || c == u'\'') {
                int end = i + 1;
                // A backslash skips the character after it, so an escaped quote does not end the
                // string. The skip can run past the line's end, which the std::min below cuts back
                // to n; an unclosed string is coloured to the end of its line and not carried on.
                while (end < n && text[end] != c)
                    end += text[end] == u'\\' ? 2 : 1;
                end = std::min(end + 1, n);
                setFormat(i, end - i, c == u'"' ? m_string : m_name);
                i = end;
                continue;
            }
            if (c.isLetter() || c == u'_') {
                int end = i + 1;
                while (end < n && (text[end].isLetterOrNumber() || text[end] == u'_'))
                    ++end;
                // The whole word is looked up in lower case: "Class" is coloured, but the "int" in
                // "Interface" is not.
                if (keywords.contains(text.mid(i, end - i).toLower()))
                    setFormat(i, end - i, m_keyword);
                i = end;
                continue;
            }
            ++i;
        }
    }

private:
    QTextCharFormat m_keyword, m_comment, m_string, m_name;
};

// Forwards to the preview because the block geometry needed for painting is protected in
// QPlainTextEdit.
class NumberColumn : public QWidget
{
public:
    explicit NumberColumn(SourcePreview *preview)
        : QWidget(preview)
        , m_preview(preview)
    { }
    QSize sizeHint() const override { return { m_preview->numberWidth(), 0 }; }

protected:
    void paintEvent(QPaintEvent *event) override { m_preview->paintNumbers(event); }

private:
    SourcePreview *m_preview;
};

} // namespace

SourcePreview::SourcePreview(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_numbers(new NumberColumn(this))
    , m_highlighter(new UnrealScriptHighlighter(document()))
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Must follow setReadOnly, which chooses interaction flags of its own.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(font().pointSizeF());
    setFont(fixed);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(numberWidth(), 0, 0, 0); });
    // A non-zero dy means the text was scrolled, so the column's pixels move along with it;
    // otherwise just the strip beside the changed text is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0)
            m_numbers->scroll(0, dy);
        else
            m_numbers->update(0, rect.y(), m_numbers->width(), rect.height());
    });
    setViewportMargins(numberWidth(), 0, 0, 0);
}

int SourcePreview::numberWidth() const
{
    // The last line shown has the longest number: 801 blocks after an offset of 9599 end at 10400,
    // so room for five digits. Three is the least, which keeps the width steady for short files.
    const int digits = int(QString::number(std::max(1, blockCount() + firstLineOffset())).size());
    return 12 + fontMetrics().horizontalAdvance(u'9') * std::max(3, digits);
}

void SourcePreview::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_numbers->setGeometry(area.left(), area.top(), numberWidth(), area.height());
}

void SourcePreview::paintNumbers(QPaintEvent *event)
{
    QPainter painter(m_numbers);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (m_file.isEmpty())
        return; // the hint in place of a file has no lines to number
    QTextBlock block = firstVisibleBlock();
    // In viewport coordinates, which serve for the column too, as both start at the top of
    // contentsRect().
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        const int number = block.blockNumber() + 1 + firstLineOffset();
        const bool marked = number == m_line;
        painter.setPen(marked ? severityColour(Severity::Error) : palette().color(QPalette::PlaceholderText));
        QFont f = font();
        f.setBold(marked);
        painter.setFont(f);
        painter.drawText(0, top, m_numbers->width() - 6, height, Qt::AlignRight | Qt::AlignVCenter, QString::number(number));
        block = block.next();
        top += height;
    }
}

void SourcePreview::showFile(const QString &path, int line)
{
    m_file = path;
    m_line = line;
    m_offset = 0;
    if (path.isEmpty()) {
        clear();
        m_numbers->update();
        return;
    }
    try {
        const LineFile file = LineFile::read(path);
        QStringList lines = file.lines;
        if (QFileInfo(path).size() > kWholeFileLimit && line > 0) {
            m_offset = std::max(0, line - 1 - kLinesAround);
            lines = lines.mid(m_offset, 2 * kLinesAround + 1);
        }
        setPlainText(lines.join(u'\n'));
    } catch (const FileError &error) {
        // The text is now the error message, so no line of it may be marked; file() still returns
        // the path.
        m_line = 0;
        setPlainText(error.message());
    }
    markLine();
}

void SourcePreview::markLine()
{
    QList<QTextEdit::ExtraSelection> marks;
    // With no line wanted, or one past the end, the block is invalid or ignored, and the empty
    // list passed on below removes the previous mark.
    const QTextBlock block = document()->findBlockByNumber(m_line - 1 - m_offset);
    if (m_line > 0 && block.isValid()) {
        QTextEdit::ExtraSelection mark;
        QColor ground = severityColour(Severity::Error);
        ground.setAlpha(60);
        mark.format.setBackground(ground);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        // FullWidthSelection needs a cursor without a selection, as this one is; it then colours
        // the line across the whole view.
        mark.cursor = QTextCursor(block);
        marks.append(mark);
        // centerCursor scrolls to the text cursor, so that has to be moved first.
        setTextCursor(QTextCursor(block));
        centerCursor();
    }
    setExtraSelections(marks);
    m_numbers->update();
}
