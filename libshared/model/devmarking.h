/*
 * Declares the marked-goods block: an abstract DevMarking that owns one goods record numbered 0,
 * with protected helpers that read and write that record at offset 5376. Each concrete class pairs
 * the block with one goods-record layout. DevMarking54 still creates a record but leaves the image
 * untouched, so the record keeps its defaults.
 */
#pragma once

#include "bomtextconv.h"
#include "devgoods.h"

#include <QByteArray>

#include <memory>

// The marked-goods template: one goods record at image offset 5376.
class DevMarking
{
public:
    static constexpr int Offset = 5376;

    virtual ~DevMarking() = default;
    DevMarking(const DevMarking&) = delete;
    DevMarking& operator=(const DevMarking&) = delete;

    virtual void read(const QByteArray& image) = 0;
    virtual void write(QByteArray& image) = 0;

    std::unique_ptr<DevGoods> goods; // record number 0

protected:
    // Protected, so only the subclasses choose the record layout.
    explicit DevMarking(std::unique_ptr<DevGoods> record) : goods(std::move(record)) {}
    void readRecord(const QByteArray& image);
    void writeRecord(QByteArray& image);
};

// Models without a marking template: nothing is read or written.
class DevMarking54 : public DevMarking
{
public:
    explicit DevMarking54(BomTextConv* conv);
    void read(const QByteArray&) override {}
    void write(QByteArray&) override {}
};

// Each generated class builds its record type with number 0 and passes read and write to the
// shared helpers.
#define VELMORA_DEVMARKING_CLASS(Name, Record)                                                                         \
    class Name : public DevMarking                                                                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(BomTextConv* conv) : DevMarking(std::make_unique<Record>(conv, 0)) {}                            \
        void read(const QByteArray& image) override { readRecord(image); }                                             \
        void write(QByteArray& image) override { writeRecord(image); }                                                 \
    };

// The 56 block uses the 55 goods layout, and 57 and 58 share DevMarking57.
VELMORA_DEVMARKING_CLASS(DevMarking56, DevGoods55)
VELMORA_DEVMARKING_CLASS(DevMarking57, DevGoods57)
VELMORA_DEVMARKING_CLASS(DevMarking59, DevGoods59)
VELMORA_DEVMARKING_CLASS(DevMarking64, DevGoods64)

#undef VELMORA_DEVMARKING_CLASS
