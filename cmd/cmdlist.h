#pragma once

#include "cmd.h"
#include "net/netcontroller.h"

// "list": prints the device's shift totals and saves them as the shift list CSV.
class CmdList : public Cmd
{
    Q_OBJECT

public:
    CmdList(const QString& address, const QString& serial, const QString& outputPath, bool viaProxy,
            QObject* parent = nullptr);

public slots:
    void run() override;

private slots:
    void finished_query(QByteArray response);
    void finished_private(QByteArray response);

private:
    void process_shifts(const QByteArray& records);

    NetController netController;
    bool viaProxy;
};
