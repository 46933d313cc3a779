#pragma once

#include <QString>

// "Velmora FDImport 3.9.58 (x32)": the import tool's name with the first three numbers of
// the program version, as its main window and its notification archives carry it.
QString importProgramTitle();
