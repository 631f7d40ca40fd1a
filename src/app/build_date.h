// The build date shown in the window title.
#pragma once

#include <QString>

// A compiler date stamp pads single-digit days with a blank ("Dec  6 2026");
// the title shows single blanks ("Dec 6 2026").
QString normalizeBuildDate(const char *stamp);

// This program's build date, normalised.
QString buildDate();
