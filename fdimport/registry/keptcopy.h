#pragma once

#include <QString>

// A file of the data folder that could not be read is copied aside before anything replaces
// it, so that no later write destroys what it holds: as "<file>.bad", or "<file>.bad<n>" with
// the first n free, never over an earlier copy. The copy's path; empty when none could be
// made, and then the file must not be replaced.
QString keepUnreadableCopy(const QString& path);
