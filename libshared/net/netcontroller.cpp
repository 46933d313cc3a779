/*
 * Builds each device query for the current address and serial. Every factory method creates its
 * query, and wire() passes it to wireQuery(). wireQuery() gives the query its host, port, serial
 * and request data, and ties its signals to the controller's and to its own deferred deletion. The
 * query comes back unstarted, so the caller connects its own slots and then runs it. Wiring flags
 * mark the exceptions: getInfo() goes out without the serial, and reset() and readConfig() also
 * relay progress through updated().
 */
#include "netcontroller.h"

#include "core/logging.h"
#include "netqueryapideletegoods.h"
#include "netqueryapiimportfiscal.h"
#include "netqueryapireadgoods.h"
#include "netqueryapiwritegoods.h"
#include "netqueryclosearchive.h"
#include "netquerycloseshift.h"
#include "netqueryeditregistration.h"
#include "netqueryfixzgoods.h"
#include "netquerygetfdstate.h"
#include "netquerygetinfo.h"
#include "netquerygetstate.h"
#include "netqueryreadconfig.h"
#include "netqueryreaddocument.h"
#include "netqueryreadgoods.h"
#include "netqueryreadlogo.h"
#include "netqueryreadpages.h"
#include "netqueryreadshift.h"
#include "netqueryreadshiftdocuments.h"
#include "netqueryregistration.h"
#include "netqueryreset.h"
#include "netquerysetdatetime.h"
#include "netqueryupdate.h"
#include "netqueryupdateboot.h"
#include "netquerywriteconfig.h"
#include "netquerywritegoods.h"
#include "netquerywritelogo.h"

NetController::NetController(QObject* parent) : QObject(parent) {}

void NetController::setDevice(const QString& address, const QString& serial)
{
    VLOG_FUNC();
    // Only a host and port will do; a port of 0 counts as none.
    const DeviceAddress::Url url = DeviceAddress::readUrl(address);
    if (url.hostAndPortOnly) {
        hostName = url.host;
        portNumber = url.port > 0 ? quint16(url.port) : DeviceAddress::DefaultPort;
    } else {
        hostName.clear();
        portNumber = DeviceAddress::DefaultPort;
    }
    // The serial is stored as given, whatever the address turned out to be.
    serialNumber = serial;
}

void NetController::wireQuery(NetQuery* query, const QByteArray& data, int wiring)
{
    // With WithoutSerial the query gets an empty serial; data becomes the query's request input.
    query->setup(hostName, portNumber, (wiring & WithoutSerial) ? QString() : serialNumber, data);
    connect(query, &NetQuery::connected, this, &NetController::connected);
    // The lambda reads the response when finished() fires; the query is still alive then, because
    // its deletion below is deferred to the event loop.
    connect(query, &NetQuery::finished, this, [this, query]() { emit finished(query->response()); });
    if (wiring & RelayProgress)
        connect(query, &NetQuery::updated, this, &NetController::updated);
    // Whichever way the query ends, it goes: a stopped query emits cancelled() instead of
    // finished().
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
    // Being deferred, the deletion runs only after every slot of the same signal has returned,
    // including slots connected later by the caller.
    connect(query, &NetQuery::cancelled, query, &QObject::deleteLater);
}

template <typename Query>
Query* NetController::wire(Query* query, const QByteArray& data, int wiring)
{
    wireQuery(query, data, wiring);
    return query;
}

NetQueryGetInfo* NetController::getInfo()
{
    // The only query set up without the serial.
    return wire(new NetQueryGetInfo(), QByteArray(), WithoutSerial);
}

NetQueryReset* NetController::reset()
{
    // reset() and readConfig() are the only queries whose updated() progress reaches the
    // controller's updated().
    return wire(new NetQueryReset(), QByteArray(), RelayProgress);
}

NetQueryGetState* NetController::getState()
{
    return wire(new NetQueryGetState());
}

NetQueryRegistration* NetController::registration(const QByteArray& body)
{
    // The body goes to the query unchanged as its request data.
    return wire(new NetQueryRegistration(), body);
}

NetQueryEditRegistration* NetController::editRegistration(const QByteArray& body)
{
    return wire(new NetQueryEditRegistration(), body);
}

NetQueryCloseShift* NetController::closeShift(quint16 userId, bool force)
{
    // userId and force go to the query's constructor, and the request data stays empty.
    return wire(new NetQueryCloseShift(userId, force));
}

NetQueryCloseArchive* NetController::closeArchive(quint16 userId, bool force)
{
    return wire(new NetQueryCloseArchive(userId, force));
}

NetQueryGetFdState* NetController::getFdState()
{
    return wire(new NetQueryGetFdState());
}

NetQuerySetDateTime* NetController::setDateTime(const QDateTime& dateTime)
{
    return wire(new NetQuerySetDateTime(dateTime));
}

NetQueryReadConfig* NetController::readConfig()
{
    return wire(new NetQueryReadConfig(), QByteArray(), RelayProgress);
}

NetQueryWriteConfig* NetController::writeConfig(const QByteArray& config)
{
    return wire(new NetQueryWriteConfig(), config);
}

NetQueryWriteGoods* NetController::writeGoods(quint16 goodsCount, const QByteArray& records)
{
    return wire(new NetQueryWriteGoods(goodsCount), records);
}

NetQueryReadGoods* NetController::readGoods()
{
    return wire(new NetQueryReadGoods());
}

NetQueryFixZGoods* NetController::fixZGoods()
{
    return wire(new NetQueryFixZGoods());
}

NetQueryReadShift* NetController::readShift()
{
    return wire(new NetQueryReadShift());
}

NetQueryReadDocument* NetController::readDocument(int startAddress, int stopAddress)
{
    // The int addresses are converted to quint32, so -1 becomes 4294967295.
    return wire(new NetQueryReadDocument(quint32(startAddress), quint32(stopAddress)));
}

NetQueryReadPages* NetController::readPages(quint16 firstPage, quint16 endPage)
{
    return wire(new NetQueryReadPages(firstPage, endPage));
}

NetQueryUpdate* NetController::update(const QByteArray& image)
{
    return wire(new NetQueryUpdate(), image);
}

NetQueryUpdateBoot* NetController::updateBoot(const QByteArray& image)
{
    return wire(new NetQueryUpdateBoot(), image);
}

NetQueryWriteLogo* NetController::writeLogo(const QByteArray& logo)
{
    return wire(new NetQueryWriteLogo(), logo);
}

NetQueryReadLogo* NetController::readLogo()
{
    return wire(new NetQueryReadLogo());
}

NetQueryApiDeleteGoods* NetController::apiDeleteGoods(quint16 firstId, quint16 count)
{
    return wire(new NetQueryApiDeleteGoods(firstId, count));
}

NetQueryApiImportFiscal* NetController::apiImportFiscal(int documentId)
{
    return wire(new NetQueryApiImportFiscal(documentId));
}

NetQueryApiReadGoods* NetController::apiReadGoods(quint16 firstId, quint16 count)
{
    return wire(new NetQueryApiReadGoods(firstId, count));
}

NetQueryReadShiftDocuments* NetController::readShiftDocuments(quint16 shift, quint32 firstAddress, quint32 lastAddress)
{
    return wire(new NetQueryReadShiftDocuments(shift, firstAddress, lastAddress));
}

NetQueryApiWriteGoods* NetController::apiWriteGoods(const QList<QByteArray>& items, bool deleteBefore)
{
    // The items reach the query through its constructor, not as request data.
    return wire(new NetQueryApiWriteGoods(items, deleteBefore));
}
