#pragma once

#include <QStringList>

// The names of the agent types as the device prints them, in the order of their bits (bit 0
// first); an agent type number is an index into this list.
const QStringList& agentTypeNames();
