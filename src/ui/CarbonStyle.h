#pragma once

class QApplication;

// Lays Kelvo's dark "Carbon" style sheet, compiled in as a resource, over Fusion.
// Returns false, after a warning on standard error, when the sheet cannot be loaded;
// the program then goes on unstyled.
bool applyCarbonStyle(QApplication &app);

// Makes the pictures and the style sheet compiled into the ui library available.
void initUiResources();
