#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The default job titles, numbered 1 to 8 where a user refers to them.
const QStringList& defaultPositionNames();

// Eight job-title names of 16 bytes. The table lies at image offset 128, except on minor 63
// to 65, whose general settings grew into that space and moved it to 5888.
class DevPositions
{
public:
    static constexpr int EntrySize = 16;
    static constexpr int EntryCount = 8;

    DevPositions(BomTextConv* conv, int offset);
    virtual ~DevPositions() = default;
    DevPositions(const DevPositions&) = delete;
    DevPositions& operator=(const DevPositions&) = delete;

    virtual void read(const QByteArray& image);
    virtual void write(QByteArray& image);

    // Empty for an index above 7.
    QString name(uint index) const;
    // Nothing for an index above 7.
    void setName(uint index, const QString& name);

    int offset() const { return imageOffset; }

    QList<QByteArray> entries; // eight entries of exactly 16 bytes
    OwnedTextConv conv;

private:
    int imageOffset;
};

class DevPositions60 : public DevPositions
{
public:
    explicit DevPositions60(BomTextConv* conv) : DevPositions(conv, 128) {}
};

class DevPositions61 : public DevPositions
{
public:
    explicit DevPositions61(BomTextConv* conv) : DevPositions(conv, 5888) {}
};
