/*
 * Builds the list of seven agent type names on the first call, and every later call returns that
 * same list.
 */
#include "agenttypes.h"

const QStringList& agentTypeNames()
{
    static const QStringList names{
        QStringLiteral("БАНК. ПЛ. АГЕНТ"), QStringLiteral("БАНК. ПЛ. СУБАГЕНТ"), QStringLiteral("ПЛ. АГЕНТ"),
        QStringLiteral("ПЛ. СУБАГЕНТ"),    QStringLiteral("ПОВЕРЕННЫЙ"),         QStringLiteral("КОМИССИОНЕР"),
        QStringLiteral("АГЕНТ"),
    };
    return names;
}
