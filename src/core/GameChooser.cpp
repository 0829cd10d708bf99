#include "core/GameChooser.h"

void GameChooser::setCurrentIndex(int index)
{
    if (index < -1 || index >= rowCount())
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    Q_EMIT currentIndexChanged(index);
}

void GameChooser::clearItems()
{
    setStringList({});
    setCurrentIndex(-1);
}

void GameChooser::appendItem(const QString &name)
{
    const int row = rowCount();
    insertRows(row, 1);
    setData(index(row), name);
}
