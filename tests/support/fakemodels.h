#pragma once

// Stateful device models for the fake register: each answers one family of commands the
// way a register does, keeps what it was sent and plugs in through FakeRegister::setHandler.
// They are written from the protocol's description of the device side, not from any client.

#include "fakeregister.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QtGlobal>

namespace fakemodels {

// The items of a TLV body in order; a header or value running past the end ends the walk.
QList<QPair<quint16, QByteArray>> items(const QByteArray& body);
// The last value of a tag in a TLV body; empty when absent.
QByteArray value(const QByteArray& body, quint16 tag);
bool has(const QByteArray& body, quint16 tag);
// The first min(length, 8) bytes of the tag's last value, little-endian.
quint64 uintValue(const QByteArray& body, quint16 tag, quint64 defaultValue = 0);

} // namespace fakemodels
