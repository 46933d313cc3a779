/*
 * Holds the OFD connection settings and requisites as raw device-text arrays and 16-bit words,
 * with one subclass per image layout whose read and write only forward to readKind or writeKind
 * with its own Kind. A caller builds the subclass that matches the device, calls read on an image,
 * edits fields, and then calls write into an image of the same layout. Copying is deleted, and
 * conv turns the arrays to and from QString.
 */
#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// OFD connection and requisites: the 1024-byte region at image offset 3840; from minor 64
// also the marking services (OISM, OKP).
class DevOfdInfo
{
public:
    static constexpr int Offset = 3840;
    static constexpr int RegionSize = 1024;

    explicit DevOfdInfo(BomTextConv* conv) : conv(conv) {}
    virtual ~DevOfdInfo() = default;
    DevOfdInfo(const DevOfdInfo&) = delete;
    DevOfdInfo& operator=(const DevOfdInfo&) = delete;

    virtual void read(const QByteArray& image) = 0;
    virtual void write(QByteArray& image) = 0;

    // The tax service's site that Russian minor-64 models start with.
    static QString defaultTaxSite();

    char ofdHost[64] = {};
    char ofdInn[12] = {};
    char ofdName[256] = {};
    char checkSite[256] = {};
    char taxSite[256] = {};
    char okpHost[64] = {};
    char oismHost[31] = {};
    quint16 ofdPort = 0;
    quint16 oismPort = 0;
    quint16 ofdWord = 0;
    quint16 okpPort = 0;
    quint16 fnTimer = 30;
    quint16 ofdTimer = 30;
    quint16 oismTimer = 5;
    OwnedTextConv conv;

protected:
    // V54 and V56Kz stop at fnTimer in region bytes 82 and 83. Only V64 also stores bytes 84 to
    // 193, and only V56Kz leaves bytes 512 to 1023 alone on both read and write.
    enum class Kind { V54, V56Kz, V64 };
    void readKind(const QByteArray& image, Kind kind);
    void writeKind(QByteArray& image, Kind kind) const;
};

class DevOfdInfo54 : public DevOfdInfo
{
public:
    using DevOfdInfo::DevOfdInfo;
    void read(const QByteArray& image) override { readKind(image, Kind::V54); }
    void write(QByteArray& image) override { writeKind(image, Kind::V54); }
};

class DevOfdInfo56Kz : public DevOfdInfo
{
public:
    using DevOfdInfo::DevOfdInfo;
    void read(const QByteArray& image) override { readKind(image, Kind::V56Kz); }
    void write(QByteArray& image) override { writeKind(image, Kind::V56Kz); }
};

class DevOfdInfo64 : public DevOfdInfo
{
public:
    using DevOfdInfo::DevOfdInfo;
    void read(const QByteArray& image) override { readKind(image, Kind::V64); }
    void write(QByteArray& image) override { writeKind(image, Kind::V64); }
};

class DevOfdInfo64Ru : public DevOfdInfo64
{
public:
    explicit DevOfdInfo64Ru(BomTextConv* conv);
};
