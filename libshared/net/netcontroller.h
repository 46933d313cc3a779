#pragma once

#include "core/deviceaddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class NetQuery;
class NetQueryGetInfo;
class NetQueryGetState;
class NetQueryReset;
class NetQueryRegistration;
class NetQueryEditRegistration;
class NetQueryCloseShift;
class NetQueryCloseArchive;
class NetQuerySetDateTime;
class NetQueryGetFdState;
class NetQueryReadConfig;
class NetQueryWriteConfig;
class NetQueryWriteGoods;
class NetQueryReadGoods;
class NetQueryFixZGoods;
class NetQueryReadShift;
class NetQueryReadDocument;
class NetQueryReadPages;
class NetQueryUpdate;
class NetQueryUpdateBoot;
class NetQueryWriteLogo;
class NetQueryReadLogo;
class NetQueryApiDeleteGoods;
class NetQueryApiImportFiscal;
class NetQueryApiReadGoods;
class NetQueryReadShiftDocuments;
class NetQueryApiWriteGoods;

// Holds one device's address and serial and hands out one wired, unstarted query per
// operation. Every query deletes itself (deferred) after its finished() or cancelled(); the controller's
// finished(QByteArray) carries the query's response and arrives before the caller's own
// slots on the query's finished().
class NetController : public QObject
{
    Q_OBJECT

public:
    explicit NetController(QObject* parent = nullptr);

    // address: a host name or IPv4 address, optionally ":port", read as a web address
    // (DeviceAddress::readUrl); 8080 when no port or port 0 is named. An address that is no
    // host and port by the URL rules leaves the host empty.
    void setDevice(const QString& address, const QString& serial);

    QString host() const { return hostName; }
    QString serial() const { return serialNumber; }
    quint16 port() const { return portNumber; }

    NetQueryGetInfo* getInfo();
    NetQueryReset* reset();
    NetQueryReadConfig* readConfig();
    NetQueryWriteConfig* writeConfig(const QByteArray& config);
    NetQueryGetState* getState();
    NetQueryRegistration* registration(const QByteArray& body);
    NetQueryEditRegistration* editRegistration(const QByteArray& body);
    NetQueryCloseShift* closeShift(quint16 userId, bool force);
    NetQueryCloseArchive* closeArchive(quint16 userId, bool force);
    NetQueryWriteGoods* writeGoods(quint16 goodsCount, const QByteArray& records);
    NetQueryReadGoods* readGoods();
    NetQueryFixZGoods* fixZGoods();
    NetQueryReadShift* readShift();
    NetQueryReadDocument* readDocument(int startAddress, int stopAddress);
    NetQueryReadPages* readPages(quint16 firstPage, quint16 endPage);
    NetQueryUpdate* update(const QByteArray& image);
    NetQueryUpdateBoot* updateBoot(const QByteArray& image);
    NetQueryWriteLogo* writeLogo(const QByteArray& logo);
    NetQueryReadLogo* readLogo();
    NetQueryApiDeleteGoods* apiDeleteGoods(quint16 firstId, quint16 count);
    NetQueryGetFdState* getFdState();
    NetQueryApiImportFiscal* apiImportFiscal(int documentId);
    NetQuerySetDateTime* setDateTime(const QDateTime& dateTime);
    NetQueryApiReadGoods* apiReadGoods(quint16 firstId, quint16 count);
    NetQueryReadShiftDocuments* readShiftDocuments(quint16 shift, quint32 firstAddress, quint32 lastAddress);
    NetQueryApiWriteGoods* apiWriteGoods(const QList<QByteArray>& items, bool deleteBefore);

signals:
    void finished(QByteArray response = QByteArray());
    void connected();
    void updated(int pos, int max);

private:
    enum Wiring { Plain = 0, RelayProgress = 1, WithoutSerial = 2 };

    template <typename Query>
    Query* wire(Query* query, const QByteArray& data = QByteArray(), int wiring = Plain);
    void wireQuery(NetQuery* query, const QByteArray& data, int wiring);

    QString hostName;
    QString serialNumber;
    quint16 portNumber = DeviceAddress::DefaultPort;
};
