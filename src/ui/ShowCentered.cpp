#include "ShowCentered.h"

#include <QDialog>
#include <QWidget>

CenteredPos centeredPosition(int mainLeft, int mainTop, int mainWidth, int mainHeight, int dialogWidth, int dialogHeight)
{
    return { mainLeft + mainWidth / 2 - dialogWidth / 2, mainTop + mainHeight / 2 - dialogHeight / 2 };
}

int ShowCentered(QDialog *dialog, QWidget *mainWindow)
{
    if (!dialog)
        return QDialog::Rejected;
    if (mainWindow) {
        // The frame geometry is what the user sees as the window, so centre on it.
        const QRect main = mainWindow->frameGeometry();
        // Designer gives every dialog its size; keep it rather than shrinking to the hint.
        const QSize size = dialog->size();
        const CenteredPos pos
            = centeredPosition(main.left(), main.top(), main.width(), main.height(), size.width(), size.height());
        dialog->move(pos.left, pos.top);
    }
    return dialog->exec();
}
