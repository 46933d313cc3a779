#pragma once

#include <QtGlobal>

// The firmware the two imports need, from the version word (major in the top 4 bits, minor
// in the low 12) and the build of the information reply. Each of the three parts is tested
// on its own, not as one ordered version.

// Major 2 or more, minor 59 or more, build 79 or more.
bool supportsDocumentImport(quint16 version, quint16 build);
// Major 3 or more, minor 64 or more, build 120 or more.
bool supportsNotificationImport(quint16 version, quint16 build);
