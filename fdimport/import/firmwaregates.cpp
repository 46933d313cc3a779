/*
 * Version 0x303B with build 200 passes the document gate, yet fails the notification one: minor
 * 59.
 */
#include "firmwaregates.h"

bool supportsDocumentImport(quint16 version, quint16 build)
{
    return version > 0x1FFF && (version & 0x0FFF) > 58 && build > 78;
}

bool supportsNotificationImport(quint16 version, quint16 build)
{
    return version > 0x2FFF && (version & 0x0FFF) > 63 && build > 119;
}
