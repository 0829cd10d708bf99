/*
 * Checks that the frames, ticks, package marks and severity marks of the Carbon style can be told
 * from what lies behind them, with a contrast of at least 3:1. One group of tests reads colours
 * out of the style sheet text with a small parser, StyleSheetRules, and compares them with each
 * other or with the colours of the mark pictures. Another draws real widgets and compares pixels
 * on both sides of a frame's edge. Both end in contrastRatio. The style is applied once in
 * initTestCase, before any widget is made.
 */
#include "ui/CarbonStyle.h"
#include "ui/MarkIcons.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance of an sRGB colour, as WCAG 2 defines it.
double relativeLuminance(const QColor &colour)
{
    // Undoes the sRGB curve, with a straight piece for very dark values. Channel 0 gives 0 and 255
    // gives 1, so black has luminance 0 and white 1.
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// WCAG 2's contrast ratio, (L1 + 0.05) / (L2 + 0.05) with L1 the lighter colour.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, the largest
    // value; two equal colours give 1, the smallest.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What WCAG 2.1 asks of the parts of a control a user must see (1.4.11, non-text contrast).
constexpr double kGraphicalObjectContrast = 3.0;

// The rules of the Carbon style sheet as the application loads it: each selector of a
// comma list on its own, with the declarations of its block. A later rule wins.
class StyleSheetRules
{
public:
    explicit StyleSheetRules(QString sheet)
    {
        // Comments go first, since braces or commas inside one would be taken for rules. The match
        // is the shortest possible, so it ends at the first closing mark, and it may run over
        // several lines.
        sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
        // Reads flat rules only: a selector text, then one block with no braces inside it.
        static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
        for (auto it = rule.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QHash<QString, QString> declarations;
            for (const QString &declaration : m.captured(2).split(u';', Qt::SkipEmptyParts)) {
                // Splits at the first colon only, so a value may hold colons itself: "image:
                // url(:/a.png)" gives the name "image" and the value "url(:/a.png)". A piece
                // without a colon, such as the white space after the last semicolon, is skipped.
                const qsizetype colon = declaration.indexOf(u':');
                if (colon > 0)
                    declarations.insert(declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed());
            }
            // Line breaks and runs of spaces are reduced to single blanks, because the lookup
            // compares selectors as exact text.
            for (const QString &selector : m.captured(1).split(u',', Qt::SkipEmptyParts))
                m_rules.append({ selector.simplified(), declarations });
        }
    }

    // The colour the last rule for selector gives property; a border colour may come
    // from the "border" shorthand.
    QColor colour(const QString &selector, const QString &property) const
    {
        // Within one rule "border-color" is tried before "border", whichever of them the sheet
        // writes first.
        QStringList names { property };
        if (property == QLatin1String("border-color"))
            names.append(QStringLiteral("border"));
        // Goes from the last rule to the first, so the first colour found is the one that wins. A
        // rule for the selector that gives no such colour is passed over and an earlier one may
        // supply it. Nothing is inherited: ":hover" does not fall back to the plain selector.
        for (auto rule = m_rules.crbegin(); rule != m_rules.crend(); ++rule) {
            if (rule->first != selector)
                continue;
            for (const QString &name : names) {
                // Picks the colour out of a longer value: "1px solid #8d8d8d" gives #8d8d8d. Only
                // six-digit colours match; short forms, eight digits and colour names do not.
                static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
                const QRegularExpressionMatch m = hex.match(rule->second.value(name));
                if (m.hasMatch())
                    return QColor(m.captured());
            }
        }
        // An invalid colour means nothing was found, so callers should check isValid before
        // trusting a ratio.
        return {};
    }

private:
    // Kept as a list in sheet order, not as a hash by selector, since the same selector may occur
    // several times and its position decides which rule wins.
    QList<QPair<QString, QHash<QString, QString>>> m_rules;
};

QString carbonSheet()
{
    // Has to come before the file is opened. If opening fails the sheet is empty, and each colour
    // looked up in it is invalid.
    initUiResources();
    QFile file(QStringLiteral(":/kelvo/carbon.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The colour of a mark picture: its most opaque pixel.
QColor markColour(const QString &resource)
{
    // A picture that cannot be loaded has no pixels, so the loops do nothing and the result is
    // transparent. The caller's test for alpha 255 then fails.
    const QImage image = QImage(resource).convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed edges are partly transparent and would give a weaker colour than the body
            // of the mark. Among equally opaque pixels the first one is kept.
            if (c.alpha() > best.alpha())
                best = c;
        }
    }
    return best;
}

// Makes the protected initStyleOption public, so a test can ask the style where it draws the
// indicator. The inherited constructors allow a text to be passed.
class ExposedCheckBox : public QCheckBox
{
public:
    using QCheckBox::initStyleOption;
    using QCheckBox::QCheckBox;
};

class ExposedRadioButton : public QRadioButton
{
public:
    using QRadioButton::initStyleOption;
    using QRadioButton::QRadioButton;
};

// Opens up the view's protected option setup in the same way; the default constructor is enough
// here.
class ExposedList : public QListWidget
{
public:
    using QListWidget::initViewItemOption;
};

} // namespace

// Carbon's check boxes, radio buttons and list marks must be seen ticked or not: their
// frame stands out from every ground they sit on by WCAG's 3:1 for graphical objects,
// in the colours the style sheet gives and in the pixels it draws.
class TestCarbonStyle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Styles the whole application, so widgets made later are drawn with the sheet. If this fails,
    // Qt Test does not go on to the other tests.
    void initTestCase() { QVERIFY(applyCarbonStyle(*qApp)); }

    void frameColours_contrastWithTheirGround_data()
    {
        QTest::addColumn<QString>("frameSelector");
        QTest::addColumn<QString>("groundSelector");
        QTest::addColumn<QString>("groundProperty");
        // Selectors are looked up letter for letter, so renaming one in the sheet means renaming
        // it in these rows.
        const QString window = QStringLiteral("QWidget");
        const QString list = QStringLiteral("QListView");
        const QString background = QStringLiteral("background-color");
        QTest::newRow("check box on a window") << QStringLiteral("QCheckBox::indicator") << window << background;
        QTest::newRow("check box around its fill")
            << QStringLiteral("QCheckBox::indicator") << QStringLiteral("QCheckBox::indicator") << background;
        QTest::newRow("radio button on a window") << QStringLiteral("QRadioButton::indicator") << window << background;
        QTest::newRow("hovered check box on a window") << QStringLiteral("QCheckBox::indicator:hover") << window << background;
        QTest::newRow("greyed check box on a window") << QStringLiteral("QCheckBox::indicator:disabled") << window << background;
        QTest::newRow("greyed check box around its fill")
            << QStringLiteral("QCheckBox::indicator:disabled") << QStringLiteral("QCheckBox::indicator:disabled") << background;
        QTest::newRow("list mark on a list") << QStringLiteral("QAbstractItemView::indicator") << list << background;
        QTest::newRow("list mark on a selected row") << QStringLiteral("QAbstractItemView::indicator:selected")
                                                     << QStringLiteral("QListView::item:selected") << background;
        QTest::newRow("list mark on a selected row of the focused list")
            << QStringLiteral("QAbstractItemView::indicator:selected:active") << QStringLiteral("QListView::item:selected:active")
            << background;
    }
    void frameColours_contrastWithTheirGround()
    {
        QFETCH(QString, frameSelector);
        QFETCH(QString, groundSelector);
        QFETCH(QString, groundProperty);
        const StyleSheetRules rules(carbonSheet());
        const QColor frame = rules.colour(frameSelector, QStringLiteral("border-color"));
        const QColor ground = rules.colour(groundSelector, groundProperty);
        // The selector is the failure message, which shows whether the frame's or the ground's
        // colour is missing from the sheet.
        QVERIFY2(frame.isValid(), qPrintable(frameSelector));
        QVERIFY2(ground.isValid(), qPrintable(groundSelector));
        const double ratio = contrastRatio(frame, ground);
        QVERIFY2(ratio >= kGraphicalObjectContrast,
            qPrintable(QStringLiteral("%1 on %2: %3:1").arg(frame.name(), ground.name()).arg(ratio, 0, 'f', 2)));
    }

    // The marks are pictures; they stand out from the fill of the box they are drawn in.
    void packageStateMarks_standOut_data()
    {
        QTest::addColumn<PackageState>("state");
        QTest::newRow("up to date") << PackageState::UpToDate;
        QTest::newRow("sources changed") << PackageState::SourcesChanged;
        QTest::newRow("never compiled") << PackageState::NeverCompiled;
        QTest::newRow("stock") << PackageState::NoSources;
        QTest::newRow("missing") << PackageState::Missing;
    }
    void packageStateMarks_standOut()
    {
        QFETCH(PackageState, state);
        const QColor mark = packageStateColour(state);
        // The marks are drawn in lists, so the list's background is the ground to measure against.
        const QColor list
            = StyleSheetRules(carbonSheet()).colour(QStringLiteral("QListView"), QStringLiteral("background-color"));
        QVERIFY2(contrastRatio(mark, list) >= kGraphicalObjectContrast, qPrintable(mark.name() + u'/' + list.name()));
        // Each state has a picture of its own.
        const QImage picture = packageStateIcon(state).pixmap(16, 16).toImage();
        // Compares whole pictures, so two states may share a shape or a colour but not both. A new
        // state must be added to this list as well as to the rows above.
        for (PackageState other : { PackageState::UpToDate, PackageState::SourcesChanged, PackageState::NeverCompiled,
                 PackageState::NoSources, PackageState::Missing }) {
            if (other != state)
                QVERIFY(packageStateIcon(other).pixmap(16, 16).toImage() != picture);
        }
    }

    // Qt Test pairs rows and test by name, so this supplies marks_contrastWithTheFill further down
    // although other tests stand between them.
    void marks_contrastWithTheFill_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("fillSelector");
        QTest::newRow("tick") << QStringLiteral(":/kelvo/images/check.png") << QStringLiteral("QCheckBox::indicator");
        QTest::newRow("dot") << QStringLiteral(":/kelvo/images/radio.png") << QStringLiteral("QCheckBox::indicator");
        QTest::newRow("dash") << QStringLiteral(":/kelvo/images/partial.png") << QStringLiteral("QCheckBox::indicator");
        QTest::newRow("greyed tick") << QStringLiteral(":/kelvo/images/check-disabled.png")
                                     << QStringLiteral("QCheckBox::indicator:disabled");
    }
    // The marks telling errors, warnings and notes apart stand out from the list, on a
    // plain row and a selected one, and their sign stands out from the mark.
    void severityMarks_standOut_data()
    {
        QTest::addColumn<Severity>("severity");
        QTest::newRow("error") << Severity::Error;
        QTest::newRow("warning") << Severity::Warning;
        QTest::newRow("note") << Severity::Note;
    }
    void severityMarks_standOut()
    {
        QFETCH(Severity, severity);
        const StyleSheetRules rules(carbonSheet());
        const QColor mark = severityColour(severity);
        // These marks are checked on lists and on trees, whose backgrounds come from separate
        // selectors and may differ.
        for (const QString &ground : { QStringLiteral("QListView"), QStringLiteral("QTreeView") }) {
            const QColor colour = rules.colour(ground, QStringLiteral("background-color"));
            QVERIFY(colour.isValid());
            QVERIFY2(contrastRatio(mark, colour) >= kGraphicalObjectContrast, qPrintable(mark.name() + u'/' + colour.name()));
        }
        // The sign is drawn on top of the mark, so the mark itself is the ground here.
        QVERIFY(contrastRatio(severitySignColour(severity), mark) >= kGraphicalObjectContrast);
        // The picture holds the mark's colour, drawn, not left blank.
        const QImage picture = severityIcon(severity).pixmap(16, 16).toImage();
        // One of two points in the lower half of the 16 by 16 picture is enough, but its colour
        // must match exactly; a blended edge pixel would not do. Alpha is not compared.
        QCOMPARE(picture.pixelColor(8, 12).rgb() == mark.rgb() || picture.pixelColor(4, 12).rgb() == mark.rgb(), true);
    }

    void marks_contrastWithTheFill()
    {
        QFETCH(QString, mark);
        QFETCH(QString, fillSelector);
        const QColor colour = markColour(mark);
        // Full opacity means the colour is not mixed with what lies beneath, so the ratio holds as
        // computed. It also catches a picture that failed to load.
        QCOMPARE(colour.alpha(), 255);
        const QColor fill = StyleSheetRules(carbonSheet()).colour(fillSelector, QStringLiteral("background-color"));
        QVERIFY(fill.isValid());
        QVERIFY2(contrastRatio(colour, fill) >= kGraphicalObjectContrast, qPrintable(colour.name() + u'/' + fill.name()));
    }

    // Drawn offscreen, the frame's pixels differ from the ground's just outside it by 3:1.
    void renderedFrame_standsOutFromItsGround_data()
    {
        // The columns after the kind are four yes-or-no values in the order ticked, enabled,
        // selected, focused. The last two matter only for list rows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("focused");
        QTest::newRow("check box") << QStringLiteral("check") << false << true << false << false;
        QTest::newRow("check box ticked") << QStringLiteral("check") << true << true << false << false;
        QTest::newRow("check box greyed and ticked") << QStringLiteral("check") << true << false << false << false;
        QTest::newRow("radio button") << QStringLiteral("radio") << false << true << false << false;
        QTest::newRow("radio button chosen") << QStringLiteral("radio") << true << true << false << false;
        QTest::newRow("list mark") << QStringLiteral("list") << false << true << false << false;
        QTest::newRow("list mark ticked") << QStringLiteral("list") << true << true << false << false;
        QTest::newRow("list mark on a selected row") << QStringLiteral("list") << false << true << true << false;
        QTest::newRow("list mark on a selected row of the focused list")
            << QStringLiteral("list") << false << true << true << true;
        QTest::newRow("list mark ticked on a selected row of the focused list")
            << QStringLiteral("list") << true << true << true << true;
    }
    // Builds the widget, waits until it is on screen, asks the style for the indicator's rectangle
    // and grabs a picture. Both branches must leave mark in the coordinates of image, because the
    // sampling at the end uses one to index the other.
    void renderedFrame_standsOutFromItsGround()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        QFETCH(bool, selected);
        QFETCH(bool, focused);

        // Something else holds the focus unless the list is to have it.
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

        QImage image;
        QRect mark;
        // Owns the top-level widget of either branch; what is added to it is freed along with it.
        std::unique_ptr<QWidget> window;
        if (kind == QLatin1String("list")) {
            auto *list = new ExposedList;
            window.reset(list);
            auto *item = new QListWidgetItem(QStringLiteral("ServerSideOnly"), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            new QListWidgetItem(QStringLiteral("Need"), list);
            list->resize(220, 120);
            list->show();
            QVERIFY(QTest::qWaitForWindowExposed(list));
            // The sheet has separate colours for a selected row in an active window, so the test
            // waits until activation has really happened before it draws.
            if (focused) {
                list->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(list));
            } else {
                elsewhere.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            }
            // Set after activation, because a view that gains the focus may choose a current row
            // by itself.
            if (selected)
                list->setCurrentItem(item);
            else
                list->setCurrentItem(nullptr);
            // The view fills in only what holds for all its rows. The row's place, text and check
            // state are added by hand; without HasCheckIndicator the style would reserve no room
            // for a mark.
            QStyleOptionViewItem option;
            list->initViewItemOption(&option);
            option.rect = list->visualItemRect(item);
            option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            option.text = item->text();
            option.checkState = item->checkState();
            mark = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
            // The rectangle is in viewport coordinates, so the viewport is grabbed. A picture of
            // the whole list would be shifted by its frame.
            image = list->viewport()->grab().toImage();
        } else {
            window = std::make_unique<QWidget>();
            auto *layout = new QHBoxLayout(window.get());
            // The margin leaves window background around the button, so there is ground to sample
            // even if the indicator sits at the button's very edge.
            layout->setContentsMargins(10, 10, 10, 10);
            QAbstractButton *button = nullptr;
            QStyleOptionButton option;
            if (kind == QLatin1String("check")) {
                auto *box = new ExposedCheckBox(QStringLiteral("Textures"));
                box->setChecked(ticked);
                box->setEnabled(enabled);
                layout->addWidget(box);
                button = box;
                // Lays out the button before the window is shown, so its size and place are
                // settled when the option is filled.
                layout->activate();
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window.get()));
                box->initStyleOption(&option);
                mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            } else {
                // The radio rows all have enabled set, so only the chosen state is passed on.
                auto *radio = new ExposedRadioButton(QStringLiteral("Unreal"));
                radio->setChecked(ticked);
                layout->addWidget(radio);
                button = radio;
                layout->activate();
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window.get()));
                radio->initStyleOption(&option);
                mark = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            }
            // The style answers in the button's coordinates but the picture shows the window. With
            // the button at (10, 10), a mark starting at x 0 is moved to x 10.
            mark.translate(button->mapTo(window.get(), QPoint(0, 0)));
            image = window->grab().toImage();
        }
        // An empty or tiny rectangle would put the samples on arbitrary pixels and make the ratios
        // meaningless.
        QVERIFY2(
            mark.width() >= 12 && mark.height() >= 12, qPrintable(QStringLiteral("%1x%2").arg(mark.width()).arg(mark.height())));
        QVERIFY(mark.left() >= 1 && mark.top() >= 1); // the ground is beside it
        // Widget coordinates serve as pixel positions below. On a screen scaled by 2 they would
        // point at half the true distance.
        QCOMPARE(image.devicePixelRatio(), 1.0);

        // The middle of the frame's left and top edges against the ground beside them.
        const int y = mark.center().y();
        const int x = mark.center().x();
        // Pairs a frame pixel with its neighbour just outside: for a mark with left 10 and middle
        // row 17, (10, 17) is compared with (9, 17).
        const QList<QPair<QPoint, QPoint>> samples { { { mark.left(), y }, { mark.left() - 1, y } },
            { { x, mark.top() }, { x, mark.top() - 1 } } };
        for (const auto &[framePoint, groundPoint] : samples) {
            const QColor frame = image.pixelColor(framePoint);
            const QColor ground = image.pixelColor(groundPoint);
            const double ratio = contrastRatio(frame, ground);
            QVERIFY2(ratio >= kGraphicalObjectContrast,
                qPrintable(QStringLiteral("frame %1 on %2: %3:1").arg(frame.name(), ground.name()).arg(ratio, 0, 'f', 2)));
        }
    }
};

// Starts a full widget application, which qApp and the drawn widgets need. The moc output follows
// because the test class is declared in a source file, not a header.
QTEST_MAIN(TestCarbonStyle)
#include "tst_carbonstyle.moc"
