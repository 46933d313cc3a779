#pragma once

#include "goodsexchange/goodsdeviceexchange.h"

#include <QObject>
#include <QString>

// How one goods exchange ended: every end is counted, so that a second one shows.
struct ExchangeEnd {
    explicit ExchangeEnd(GoodsDeviceExchange& exchange)
    {
        QObject::connect(&exchange, &GoodsDeviceExchange::finished, &exchange,
                         [this, &exchange](GoodsDeviceExchange::Outcome how, const QString& text) {
                             ++ends;
                             outcome = how;
                             detail = exchange.detail();
                             message = text;
                         });
    }

    int ends = 0;
    GoodsDeviceExchange::Outcome outcome = GoodsDeviceExchange::Stopped;
    GoodsDeviceExchange::Detail detail = GoodsDeviceExchange::NoDetail;
    QString message;
};
