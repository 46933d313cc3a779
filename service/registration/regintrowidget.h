#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DeviceParams;
class IconLabel;
class QLabel;

// The wizard's first page: the organisation and OFD data of the configuration being
// registered, each value marked with a warning where it differs from the configuration
// the device holds.
class RegIntroWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RegIntroWidget(QWidget* parent = nullptr);

    // current: the configuration as edited; stored: the one last read from the device.
    void setData(const QString& serial, DeviceParams* current, DeviceParams* stored);

    QLabel* serialLabel() const { return serial; }
    // The value rows in form order: organisation name, INN, registration address, place of
    // settlement, e-mail, OFD name, OFD INN, receipt-check site, tax-service site.
    const QList<IconLabel*>& rows() const { return fields; }

signals:
    void next();

private:
    QLabel* serial;
    QList<IconLabel*> fields;
};
