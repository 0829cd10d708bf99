#pragma once

#include <QStringListModel>

// The main window's game chooser: the games' names and the chosen one (-1 = none).
class GameChooser : public QStringListModel
{
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    void clearItems();
    void appendItem(const QString &name);

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    int m_current = -1;
};
