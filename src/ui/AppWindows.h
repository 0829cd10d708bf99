#pragma once

#include <memory>

class AppState;
class TfrmMain;

// The main window with its four dialogs, made as the program makes them: creating the
// main window reads the settings and loads the saved game; each dialog is made when it
// is first opened, and showing the window fills the game lists and applies the language.
std::unique_ptr<TfrmMain> createAppWindows(AppState &state);
