#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    QLabel window(QStringLiteral("Kelvo"));
    window.resize(295, 590);
    window.show();
    return app.exec();
}
