/*
 * Constructs a device profile record whose stored values start null.
 */
#include "bomprofile.h"

BomProfile::BomProfile(const QString& connection, QObject* parent) : PerObject(connection, parent) {}
