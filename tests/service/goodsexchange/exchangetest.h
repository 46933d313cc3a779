#pragma once

#include "goodsexchange/goodsdeviceexchange.h"

#include <QObject>
#include <QString>

// How one goods exchange ended: every end is counted, so that a second one shows.
struct ExchangeEnd {
    explicit ExchangeEnd(GoodsDeviceExchange& exchange)
    {
        QObject::connect(&exchange, &GoodsDeviceExchange::finished, &exchange,
                         [this](GoodsDeviceExchange::Outcome how, const QString& text) {
                             ++ends;
                             outcome = how;
                             message = text;
                         });
    }

    int ends = 0;
    GoodsDeviceExchange::Outcome outcome = GoodsDeviceExchange::Stopped;
    QString message;
};
