// A bundled release carries its own fonts and a fontconfig file for them beside the
// executable; the program points fontconfig there itself, so nobody has to set a variable.
#pragma once

// Sets FONTCONFIG_FILE to fonts.conf beside the executable when that file exists and the
// variable is not set already. Call it before the window system starts.
void UseBundledFonts();
