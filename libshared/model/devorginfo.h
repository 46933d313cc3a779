/*
 * Declares the organisation-requisite model: a base with the text arrays and a converter, and two
 * subclasses that differ only in whether readCommon and writeCommon include the activity code. A
 * caller builds the subclass for its model, reads an image, and then writes into an image of the
 * same layout.
 */
#pragma once

#include "bomtextconv.h"

#include <QByteArray>

// Organisation requisites: the 1024-byte region at image offset 512.
class DevOrgInfo
{
public:
    // Covers image bytes 512 to 1535. Gaps that no field covers, such as 126 to 255, are never
    // written.
    static constexpr int Offset = 512;
    static constexpr int RegionSize = 1024;

    explicit DevOrgInfo(BomTextConv* conv) : conv(conv) {}
    virtual ~DevOrgInfo() = default;
    DevOrgInfo(const DevOrgInfo&) = delete;
    DevOrgInfo& operator=(const DevOrgInfo&) = delete;

    virtual void read(const QByteArray& image) = 0;
    virtual void write(QByteArray& image) = 0;

    char orgInn[12] = {};
    char orgEmail[64] = {};
    char orgName[240] = {};
    char installAddress[240] = {};
    char settlementPlace[240] = {};
    char activityCode[48] = {}; // Kazakh models only
    OwnedTextConv conv;

protected:
    void readCommon(const QByteArray& image, bool withActivityCode);
    void writeCommon(QByteArray& image, bool withActivityCode) const;
};

class DevOrgInfo54 : public DevOrgInfo
{
public:
    using DevOrgInfo::DevOrgInfo;
    void read(const QByteArray& image) override { readCommon(image, false); }
    void write(QByteArray& image) override { writeCommon(image, false); }
};

class DevOrgInfo56Kz : public DevOrgInfo
{
public:
    using DevOrgInfo::DevOrgInfo;
    void read(const QByteArray& image) override { readCommon(image, true); }
    void write(QByteArray& image) override { writeCommon(image, true); }
};
