// The floor for Kelvo's start-up: a Qt Widgets program that builds as many widgets as
// Kelvo's main window holds (--widgets N) around a list of 300 checkable rows, in a
// window of the main window's size: the list and a row of buttons on the page shown,
// the other buttons on pages behind it, as the main window keeps its error list and
// log. It ends the moment the window has been shown and painted.
#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    int widgets = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--widgets") == 0)
            widgets = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvo"));
    const int before = int(window.findChildren<QWidget *>().size());
    auto *tabs = new QTabWidget(&window);
    auto *first = new QWidget;
    auto *layout = new QVBoxLayout(first);
    auto *list = new QListWidget(first);
    for (int i = 0; i < 300; ++i) {
        auto *item = new QListWidgetItem(QStringLiteral("ModPackage%1").arg(i, 3, 10, QChar(u'0')), list);
        item->setCheckState(i % 3 ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    tabs->addTab(first, QStringLiteral("Packages"));
    window.setCentralWidget(tabs);
    QWidget *page = nullptr;
    int onPage = 0;
    // Counted as the main window is: every widget in it, the window itself included.
    while (1 + int(window.findChildren<QWidget *>().size()) - before < widgets) {
        if (buttons->count() < 8) {
            buttons->addWidget(new QPushButton(QStringLiteral("Button"), first));
            continue;
        }
        if (!page || onPage == 20) {
            page = new QWidget;
            page->setLayout(new QVBoxLayout);
            tabs->addTab(page, QStringLiteral("Page"));
            onPage = 0;
            continue;
        }
        page->layout()->addWidget(new QPushButton(QStringLiteral("Button"), page));
        ++onPage;
    }
    window.resize(794, 590);
    window.show();
    // The first zero timer runs once the events that show the window have been handled.
    QTimer::singleShot(0, &window, [&window] {
        window.grab();
        std::_Exit(0);
    });
    return app.exec();
}
