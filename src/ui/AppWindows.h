#pragma once

#include <memory>

class AppState;
class TfrmMain;

// The main window with its four dialogs, made as the program makes them: creating the
// main window reads the settings and loads the saved game; the dialogs come after it,
// and showing it fills the game lists and applies the language.
std::unique_ptr<TfrmMain> createAppWindows(AppState &state);
