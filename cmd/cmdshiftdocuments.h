#pragma once

#include "cmd.h"
#include "model/shiftdocument.h"
#include "net/netcontroller.h"

#include <QList>
#include <QSharedPointer>

// The flow that "get" and "last" share: read the shift list, choose the shifts, fetch the
// documents of one shift per query and write one CSV file after the last reply. The two
// commands differ only in the order of the shifts and where the fetching stops.
class CmdShiftDocuments : public Cmd
{
    Q_OBJECT

public:
    CmdShiftDocuments(const QString& address, const QString& serial, const QString& outputPath, bool detailed,
                      bool viaProxy, QObject* parent = nullptr);

public slots:
    void run() override;

protected slots:
    void finished_query(QByteArray response);
    void finished_private(QByteArray response);
    void next();

protected:
    void process_shift_list(const QByteArray& records);

    // Sorts the list and places currentShift on the first shift to fetch; false when there
    // is none.
    virtual bool chooseStart() = 0;
    // Moves past the shift just fetched; true when another shift is to be fetched.
    virtual bool advance() = 0;
    // Shift numbers are compared as the device's unsigned 32-bit values.
    static bool ascending(const QSharedPointer<BomShift>& a, const QSharedPointer<BomShift>& b);

    int fetchPhase = 0;
    bool detailed;
    bool viaProxy;
    NetController netController;
    QList<QSharedPointer<BomShift>> shiftList;
    QList<QSharedPointer<BomShift>>::iterator currentShift;
    QList<QSharedPointer<ShiftDocument>> documentList;

private:
    void writeOutput();
};
