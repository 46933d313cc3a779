#pragma once

// Device records for the console tool's tests: the shift records and documents of the shared
// fixtures, and firmware images (tests/support/imagefixtures.h).

#include "imagefixtures.h"
#include "shiftfixtures.h"

#include <QByteArray>
#include <QtEndian>

namespace cmdfixtures {

using namespace shiftfixtures;

using imagefixtures::Image;
using imagefixtures::image;

} // namespace cmdfixtures
