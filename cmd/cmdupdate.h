#pragma once

#include "cmd.h"
#include "firmwarechoice.h"
#include "net/netcontroller.h"

// "update folder": finds the best firmware image for the device under the folder and uploads
// it, printing the progress in steps of 10 %.
class CmdUpdate : public Cmd
{
    Q_OBJECT

public:
    CmdUpdate(const QString& address, const QString& serial, const QString& firmwareFolder, bool viaProxy,
              QObject* parent = nullptr);

public slots:
    void run() override;

private slots:
    void query_private(QByteArray response);
    void updated(int pos, int max);

private:
    QString find_firmware(const QString& folder, quint16 version, quint16 build, quint16 flags, quint8 bank);

    NetController netController;
    int lastPercent = 0;
    bool viaProxy;
    QString firmwareFolder;
    FirmwareImage chosenImage;
};
