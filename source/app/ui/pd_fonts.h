#pragma once
// The program's fonts: a family that is not installed is traced as "not detected", and is
// installed from the resource bundle only where the bundle has it and [Application] CheckFonts
// asks for it. Installed fonts are application fonts, removed again at exit.
#include <QStringList>

// Traces and installs the four families; returns the number of font files added.
int LoadFonts(bool checkFonts);
void RemoveFonts();
