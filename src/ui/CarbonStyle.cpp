#include "ui/CarbonStyle.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include <cstdio>

// Resources of a static library must be registered by name; outside any namespace.
static void initKelvoResources()
{
    Q_INIT_RESOURCE(kelvo);
}

bool ApplyCarbonStyle(QApplication &app)
{
    initKelvoResources();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    QFile sheet(QStringLiteral(":/kelvo/carbon.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "kelvo: warning: the Carbon style could not be loaded (%s); continuing unstyled\n",
                     qPrintable(sheet.errorString()));
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
