#pragma once

// Qt's Russian translation is installed by every program, the console tool too: it lives
// with the core.
#include "core/qttranslation.h"
