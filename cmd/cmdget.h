#pragma once

#include "cmdshiftdocuments.h"

// "get first [last]": the shifts numbered first to last, in ascending order.
class CmdGet : public CmdShiftDocuments
{
    Q_OBJECT

public:
    CmdGet(const QString& address, const QString& serial, const QString& outputPath, int firstShift, int lastShift,
           bool detailed, bool viaProxy, QObject* parent = nullptr);

protected:
    bool chooseStart() override;
    bool advance() override;

private:
    int firstShift;
    int lastShift;
};
