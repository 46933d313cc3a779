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
