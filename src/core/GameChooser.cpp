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

void GameChooser::setNames(const QStringList &names)
{
    // The choice is set again by the caller; a reset must not leave a stale index behind.
    if (m_current >= names.size())
        setCurrentIndex(-1);
    setStringList(names);
}
