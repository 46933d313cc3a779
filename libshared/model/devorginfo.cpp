/*
 * Moves the organisation fields between their fixed arrays and the 1024-byte region at
 * DevOrgInfo::Offset of an image, writing a zero byte after the INN and after the e-mail. The
 * activity code at region byte 78 is read or written only when the subclass asks for it. On a read
 * without it, activityCode keeps its previous contents.
 */
#include "devorginfo.h"

#include "blockio.h"

void DevOrgInfo::readCommon(const QByteArray& image, bool withActivityCode)
{
    const QByteArray r = le::slice(image, Offset, RegionSize);
    blockio::readRaw(r, 0, orgInn, sizeof orgInn);
    blockio::readRaw(r, 13, orgEmail, sizeof orgEmail);
    if (withActivityCode)
        blockio::readRaw(r, 78, activityCode, sizeof activityCode);
    blockio::readRaw(r, 256, orgName, sizeof orgName);
    blockio::readRaw(r, 512, installAddress, sizeof installAddress);
    blockio::readRaw(r, 768, settlementPlace, sizeof settlementPlace);
}

void DevOrgInfo::writeCommon(QByteArray& image, bool withActivityCode) const
{
    blockio::writeRaw(image, Offset, orgInn, sizeof orgInn);
    blockio::writeZero(image, Offset + 12, 1);
    blockio::writeRaw(image, Offset + 13, orgEmail, sizeof orgEmail);
    blockio::writeZero(image, Offset + 77, 1);
    // Russian models have no activity code: those bytes are left as the image holds them.
    if (withActivityCode)
        blockio::writeRaw(image, Offset + 78, activityCode, sizeof activityCode);
    blockio::writeRaw(image, Offset + 256, orgName, sizeof orgName);
    blockio::writeRaw(image, Offset + 512, installAddress, sizeof installAddress);
    blockio::writeRaw(image, Offset + 768, settlementPlace, sizeof settlementPlace);
}
