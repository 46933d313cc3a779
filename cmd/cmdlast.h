#pragma once

#include "cmdshiftdocuments.h"

// "last [count]": the `count` shifts with the highest numbers, in descending order; a
// negative count takes them all.
class CmdLast : public CmdShiftDocuments
{
    Q_OBJECT

public:
    CmdLast(const QString& address, const QString& serial, const QString& outputPath, int shiftCount, bool detailed,
            bool viaProxy, QObject* parent = nullptr);

protected:
    bool chooseStart() override;
    bool advance() override;

private:
    int shiftCount;
};
