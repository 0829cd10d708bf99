#pragma once

#include "compiler/ErrorRow.h"
#include "packages/PackageState.h"

#include <QColor>
#include <QIcon>

// The mark's ground (a red disc, an amber triangle, a blue disc) and the sign drawn on
// it; both chosen for the Carbon style's dark lists, so that the mark stands out from
// the list and the sign from the mark (WCAG's 3:1 for graphical objects).
QColor severityColour(Severity severity);
QColor severitySignColour(Severity severity);
// The mark at 16 and 32 pixels.
QIcon severityIcon(Severity severity);
// A clear picture of the marks' size: rows without a mark keep their names in line.
QIcon blankMarkIcon();

// A package's state in the list: a green disc with a tick (up to date), a blue disc with
// a dot (sources changed), a blue ring (never compiled), a grey square (stock: no
// sources), the error mark (missing: nothing the compiler could build or load).
QColor packageStateColour(PackageState state);
QIcon packageStateIcon(PackageState state);
