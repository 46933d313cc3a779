#pragma once

#include <QString>
#include <QStringList>

class DeviceParams;

// The organisation and OFD data the registration windows show, in one fixed order:
// organisation name, INN, registration address, place of settlement, e-mail, OFD name,
// OFD INN, receipt-check site, tax-service site.

// The row captions of the introduction page ("Наименование организации:" ...).
const QStringList& introCaptions();
// The row captions of the summary ("Наименование организации" ...).
const QStringList& summaryCaptions();
// The nine texts of a configuration; empty texts for a null one.
QStringList organisationValues(const DeviceParams* params);
// The organisation INN of a configuration; empty for a null one.
QString organisationInn(const DeviceParams* params);

// One summary table row, "<tr><td><b>caption: </b></td><td>value</td></tr>", with caption
// and value escaped: device texts are never markup.
QString tableRow(const QString& caption, const QString& value);
