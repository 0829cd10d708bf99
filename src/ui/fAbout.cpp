#include "ui/fAbout.h"

#include "ui_fAbout.h"

#include "ui/CarbonStyle.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QStringList>
#include <QUrl>

QString aboutVersionLine(const QString &version)
{
    QStringList parts = version.split(u'.');
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    QList<int> numbers;
    for (int i = 0; i < 4; ++i)
        numbers.append(parts[i].trimmed().toInt());
    return QStringLiteral("Version: %1.%2 (Build: %1.%2.%3.%4)").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmAbout>())
{
    initUiResources();
    m_ui->setupUi(this);
    setFixedSize(size());
    QFont dialogFont = font();
    dialogFont.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    setFont(dialogFont);

    m_ui->lbWebsite->setText(QStringLiteral(KELVO_WEBSITE));
    m_ui->lbWebsite->installEventFilter(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::applyLanguage()
{
    // The About box has no language-file keys; its texts are the same in every language.
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    // Decoding the banner costs about a tenth of the program's start; the box is built at
    // start but seldom opened, so the picture is loaded when it first shows.
    if (m_ui->imgBanner->pixmap().isNull())
        m_ui->imgBanner->setPixmap(QPixmap(QStringLiteral(":/kelvo/images/banner.png")));
    QFont title = m_ui->lbTitle->font();
    title.setPointSize(26);
    m_ui->lbTitle->setFont(title);
    m_ui->lbVersion->setText(aboutVersionLine(QStringLiteral(KELVO_VERSION)));
    // The larger title needs its room at once, not after the next layout pass.
    m_ui->imgBanner->layout()->activate();
    QDialog::showEvent(event);
}

bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->lbWebsite && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        lbWebsiteClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::lbWebsiteClick()
{
    QDesktopServices::openUrl(QUrl::fromUserInput(m_ui->lbWebsite->text()));
}
