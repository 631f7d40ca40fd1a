// The build date shown in the window title.
#pragma once

#include <QString>

// The title shows the date as "Dec 6 2026": single blanks, the day without a
// leading blank or zero (a compiler's own stamp would read "Dec  6 2026").
QString normalizeBuildDate(const char *stamp);

// This program's build date, normalised.
QString buildDate();
