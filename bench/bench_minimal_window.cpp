// The floor for Kelvo's start-up: the least a Qt Widgets program does to show a window
// of the main window's size. It ends the moment the window has been shown and painted.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvo"));
    window.resize(794, 590);
    window.show();
    // The first zero timer runs once the events that show the window have been handled.
    QTimer::singleShot(0, &window, [&window] {
        window.grab();
        std::_Exit(0);
    });
    return app.exec();
}
