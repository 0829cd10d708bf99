/*
 * Checks the About dialog: the version line it composes, its title, size and banner, the website
 * label that opens an address, and where ShowCentered puts it. The website test routes opened
 * addresses into m_opened through the openUrl slot, so no browser starts. The centring test checks
 * the arithmetic first and then a real run of the dialog.
 */
#include "ui/ShowCentered.h"
#include "ui/fAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

class TestAbout : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_opened.append(url); }

private Q_SLOTS:
    void versionLine_data();
    void versionLine();
    void shown_hasTitleVersionAndSize();
    void websiteClick_opensTheAddress();
    void showCentered_putsCentreOnMainWindowCentre();

private:
    QList<QUrl> m_opened;
};

void TestAbout::versionLine_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four parts") << "1.0.0.29"
                                << "Version: 1.0 (Build: 1.0.0.29)";
    // A missing fourth part is filled in as 0.
    QTest::newRow("three parts") << "2.3.1"
                                 << "Version: 2.3 (Build: 2.3.1.0)";
    QTest::newRow("leading zeros") << "01.02.03.04"
                                   << "Version: 1.2 (Build: 1.2.3.4)";
}

void TestAbout::versionLine()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(aboutVersionLine(version), expected);
}

void TestAbout::shown_hasTitleVersionAndSize()
{
    TfrmAbout about;
    about.show();
    // The centring test repeats 561 and 196, so a new size has to be changed there too.
    QCOMPARE(about.size(), QSize(561, 196));
    auto *title = about.findChild<QLabel *>(QStringLiteral("lbTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Kelvo"));
    QCOMPARE(title->font().pointSize(), 26);
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lbVersion"))->text(), aboutVersionLine(QStringLiteral(KELVO_VERSION)));
    QVERIFY(!about.findChild<QLabel *>(QStringLiteral("imgBanner"))->pixmap().isNull());
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestAbout::websiteClick_opensTheAddress()
{
    m_opened.clear();
    // Both schemes are caught, whichever KELVO_WEBSITE uses. Qt finds openUrl by its name, so it
    // must stay a slot taking a QUrl.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    TfrmAbout about;
    about.show();
    auto *site = about.findChild<QLabel *>(QStringLiteral("lbWebsite"));
    QCOMPARE(site->text(), QStringLiteral(KELVO_WEBSITE));
    QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(site, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first(), QUrl(QStringLiteral(KELVO_WEBSITE)));
}

void TestAbout::showCentered_putsCentreOnMainWindowCentre()
{
    // Halves are whole-number divisions: 295 / 2 is 147 and 561 / 2 is 280, so left is -33, which
    // is kept and not raised to 0.
    QCOMPARE(centeredPosition(100, 50, 295, 590, 561, 196).left, 100 + 147 - 280);
    QCOMPARE(centeredPosition(100, 50, 295, 590, 561, 196).top, 50 + 295 - 98);

    QWidget main;
    main.setGeometry(200, 100, 400, 300);
    main.show();
    TfrmAbout about;
    QPoint shownAt;
    // Fires once the event loop runs inside ShowCentered, with the dialog already placed; accept
    // then lets ShowCentered return.
    QTimer::singleShot(0, &about, [&] {
        shownAt = about.pos();
        about.accept();
    });
    QCOMPARE(ShowCentered(&about, &main), int(QDialog::Accepted));
    const QRect frame = main.frameGeometry();
    QCOMPARE(shownAt, QPoint(frame.left() + frame.width() / 2 - 561 / 2, frame.top() + frame.height() / 2 - 196 / 2));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
