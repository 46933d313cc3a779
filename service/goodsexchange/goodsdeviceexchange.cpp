#include "goodsdeviceexchange.h"

#include "core/logging.h"
#include "net/netquery.h"

GoodsDeviceExchange::GoodsDeviceExchange(QObject* parent) : QObject(parent), controller(nullptr) {}

GoodsDeviceExchange::~GoodsDeviceExchange()
{
    if (current) {
        // The query ends and deletes itself; its end no longer reaches this exchange.
        disconnect(current, nullptr, this, nullptr);
        current->stop();
    }
}

bool GoodsDeviceExchange::begin(const QString& address, const QString& serial)
{
    if (running)
        return false;
    running = true;
    // Every run points the factory at the device anew.
    controller.setDevice(address, serial);
    return true;
}

void GoodsDeviceExchange::launch(NetQuery* query, const std::function<void(const QByteArray&)>& takeReply)
{
    VLOG_FUNC();
    current = query;
    connect(query, &NetQuery::connected, this, &GoodsDeviceExchange::connected);
    connect(query, &NetQuery::updated, this, &GoodsDeviceExchange::updated);
    connect(query, &NetQuery::finished, this, [this, query, takeReply]() {
        current.clear();
        if (query->result() != NetQuery::Done) {
            VLOG_DEBUG(QStringLiteral("error (net): %1").arg(query->result()));
            finish(DeviceFailed, query->errorText());
            return;
        }
        takeReply(query->response());
    });
    connect(query, &NetQuery::cancelled, this, [this]() {
        current.clear();
        finish(Stopped, QStringLiteral("Операция прервана"));
    });
    query->run();
}

void GoodsDeviceExchange::requestStop()
{
    // The query ends at once: cancelled() comes before stop() returns.
    if (current && !current->isEnded())
        current->stop();
}

void GoodsDeviceExchange::finish(Outcome outcome, const QString& message)
{
    if (!running)
        return;
    running = false;
    emit finished(outcome, message);
}
