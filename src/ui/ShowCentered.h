#pragma once

class QDialog;
class QWidget;

// Places the dialog so that its centre lies on the main window's centre and shows it
// modally; returns QDialog::exec()'s result. Without a main window the dialog opens where
// the platform puts it.
int ShowCentered(QDialog *dialog, QWidget *mainWindow);

// The position ShowCentered gives a dialog of the given size (integer halves).
struct CenteredPos {
    int left;
    int top;
};
CenteredPos centeredPosition(int mainLeft, int mainTop, int mainWidth, int mainHeight, int dialogWidth, int dialogHeight);
