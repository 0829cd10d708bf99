#pragma once

#include <QStringListModel>

class AppState;

// The games' names, shown by the main window's game chooser (cbGame), and the one
// record of which game is chosen (-1 = none). Only the game selection operations
// change the choice, and they load the chosen game's package list with it, so the
// choice and the list on screen never disagree.
class GameChooser : public QStringListModel
{
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    int currentIndex() const { return m_current; }

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    friend void setChosenGame(AppState &state, int index);
    friend void setGameNames(AppState &state, const QStringList &names);

    void setCurrentIndex(int index);
    void setNames(const QStringList &names);

    int m_current = -1;
};
