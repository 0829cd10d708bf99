/*
 * Sets the Fusion style and lays the compiled-in style sheet over it; the resources must be
 * registered first, because the sheet is opened from a resource path.
 */
#include "ui/CarbonStyle.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include <cstdio>

// Resources of a static library must be registered by name, outside any namespace.
static void registerKelvoResources()
{
    Q_INIT_RESOURCE(kelvo);
}

void initUiResources()
{
    // The static's initializer runs once, so repeated calls register nothing again; the comma
    // expression gives it a value to store.
    static const bool registered = (registerKelvoResources(), true);
    Q_UNUSED(registered);
}

bool applyCarbonStyle(QApplication &app)
{
    initUiResources();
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
