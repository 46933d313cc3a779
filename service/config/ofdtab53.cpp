/*
 * Runs the OFD settings page: a connection box, the registration widget and, where the model's UI
 * config has OISM settings, a CrptWidget with the marking and OKP servers. loadPage copies the
 * device block into the controls and storePage writes them back. fillContext records whether a
 * real OFD INN is set, so other pages can check against it. The directory buttons open modal
 * dialogs whose selectItem signal reaches the onSelect slots, which read the picked row from the
 * local database and overwrite the matching controls.
 */
#include "ofdtab53.h"

#include "crptwidget.h"
#include "model/deviceparams.h"
#include "ofddialog.h"
#include "ofdregwidget.h"
#include "oismdialog.h"
#include "store/bomofd.h"
#include "store/bomserver.h"
#include "store/database.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Every spin box on the page is 64 pixels wide at most; the suffix follows the value, e.g. " с"
// for the timers.
QSpinBox* spinBox(QWidget* parent, int min, int max, const QString& suffix = QString())
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(min, max);
    spin->setSuffix(suffix);
    spin->setMaximumWidth(64);
    return spin;
}

// The text is trimmed before conversion, so surrounding blanks never reach the device field.
void storeText(const BomTextConv* conv, const QLineEdit* edit, char* field, int size)
{
    toDeviceText(conv, edit->text().trimmed(), field, size);
}

// A port the directory holds, as the spin boxes take it: one beyond 16 bits is no port.
int storedPort(const QVariant& port)
{
    bool ok = false;
    // A failed conversion or a value over 65535 gives 0: "443" stays 443, 70000 becomes 0, and
    // validate reports 0 as an unset port.
    const uint value = port.toUInt(&ok);
    return ok && value <= 65535 ? int(value) : 0;
}

// The server row id into the address and port controls; a row that cannot be read changes
// nothing.
void pickServer(BomServer& record, int id, QLineEdit* address, QSpinBox* port)
{
    // A row counts as readable only when select succeeds and leaves the record Synced; the port
    // then goes through storedPort.
    record.setId(qint64(id));
    if (!record.select() || record.state != PerObject::Synced)
        return;
    address->setText(record.url().toString());
    port->setValue(storedPort(record.port()));
}

// Only an exact match counts: "000000000000" is all zeros for count 12, "0000000000" is not.
bool isAllZeros(const QString& text, int count)
{
    return text == QString(count, QLatin1Char('0'));
}

} // namespace

OfdTab53::OfdTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    // The timers run 3 to 3600 seconds and the port 0 to 65535, so storePage's quint16 casts never
    // truncate.
    auto* connection = new QGroupBox(QStringLiteral("Подключение"), this);
    ofdAddressEdit = new QLineEdit(connection);
    ofdAddressEdit->setMaxLength(63);
    ofdPortSpin = spinBox(connection, 0, 65535);
    ofdTimerSpin = spinBox(connection, 3, 3600, QStringLiteral(" с"));
    fnTimerSpin = spinBox(connection, 3, 3600, QStringLiteral(" с"));
    auto* form = new QFormLayout(connection);
    form->addRow(QStringLiteral("Адрес ОФД:"), ofdAddressEdit);
    form->addRow(QStringLiteral("Порт ОФД:"), ofdPortSpin);
    form->addRow(QStringLiteral("Таймер ОФД:"), ofdTimerSpin);
    form->addRow(QStringLiteral("Таймер ФН:"), fnTimerSpin);

    regWidget = new OfdRegWidget(major, minor, build, country, ffdVersion, this);
    // A fresh page starts with the default tax-service site; loadPage replaces it with the block's
    // value.
    regWidget->taxSiteEdit->setText(DevOfdInfo::defaultTaxSite());

    auto* layout = new QGridLayout(this);
    layout->addWidget(connection, 0, 0);
    layout->addWidget(regWidget, 0, 1);
    // The button bar goes on row 1 without the marking widget and row 2 with it; the stretch row
    // after it keeps the content at the top.
    int row = 1;
    const bool oism = config->uiConfig->hasOismSettings();
    if (oism) {
        crptWidget = new CrptWidget(major, minor, build, country, ffdVersion, this);
        layout->addWidget(crptWidget, 1, 0);
        row = 2;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ofdButton = new QPushButton(QString::fromUtf8("Справочник ОФД"), this);
    connect(ofdButton, &QPushButton::clicked, this, &OfdTab53::selectOfd);
    buttons->addWidget(ofdButton);
    if (oism) {
        oismButton = new QPushButton(QString::fromUtf8("Справочник ОИСМ"), this);
        connect(oismButton, &QPushButton::clicked, this, &OfdTab53::selectOism);
        buttons->addWidget(oismButton);
        okpButton = new QPushButton(QString::fromUtf8("Справочник ОКП"), this);
        connect(okpButton, &QPushButton::clicked, this, &OfdTab53::selectOkp);
        buttons->addWidget(okpButton);
    }
    layout->addLayout(buttons, row, 0, 1, 2);
    layout->setRowStretch(row + 1, 1);
}

void OfdTab53::storePage(DeviceParams* params)
{
    DevOfdInfo& o = *params->ofdInfo;
    const BomTextConv* conv = o.conv;
    storeText(conv, ofdAddressEdit, o.ofdHost, sizeof o.ofdHost);
    storeText(conv, regWidget->checkSiteEdit, o.checkSite, sizeof o.checkSite);
    storeText(conv, regWidget->innEdit, o.ofdInn, sizeof o.ofdInn);
    storeText(conv, regWidget->nameEdit, o.ofdName, sizeof o.ofdName);
    storeText(conv, regWidget->taxSiteEdit, o.taxSite, sizeof o.taxSite);
    o.ofdPort = quint16(ofdPortSpin->value());
    o.ofdTimer = quint16(ofdTimerSpin->value());
    o.fnTimer = quint16(fnTimerSpin->value());
    // Without the marking widget, the block's OISM and OKP fields are left as they were.
    if (crptWidget) {
        storeText(conv, crptWidget->oismServerEdit, o.oismHost, sizeof o.oismHost);
        o.oismPort = quint16(crptWidget->oismPortSpin->value());
        o.oismTimer = quint16(crptWidget->oismTimerSpin->value());
        storeText(conv, crptWidget->okpServerEdit, o.okpHost, sizeof o.okpHost);
        o.okpPort = quint16(crptWidget->okpPortSpin->value());
    }
}

void OfdTab53::loadPage(DeviceParams* params)
{
    // setIdentity rebuilds the registration form with new empty edits, so it must run before the
    // texts are filled; run afterwards, it would blank the INN, name and sites just loaded.
    regWidget->setIdentity(config->major, config->minor, config->build, config->country, config->ffdVersion);
    const DevOfdInfo& o = *params->ofdInfo;
    const BomTextConv* conv = o.conv;
    ofdAddressEdit->setText(fromDeviceText(conv, o.ofdHost, sizeof o.ofdHost));
    regWidget->checkSiteEdit->setText(fromDeviceText(conv, o.checkSite, sizeof o.checkSite));
    regWidget->innEdit->setText(fromDeviceText(conv, o.ofdInn, sizeof o.ofdInn));
    regWidget->nameEdit->setText(fromDeviceText(conv, o.ofdName, sizeof o.ofdName));
    regWidget->taxSiteEdit->setText(fromDeviceText(conv, o.taxSite, sizeof o.taxSite));
    ofdPortSpin->setValue(o.ofdPort);
    ofdTimerSpin->setValue(o.ofdTimer);
    fnTimerSpin->setValue(o.fnTimer);
    if (crptWidget) {
        crptWidget->oismServerEdit->setText(fromDeviceText(conv, o.oismHost, sizeof o.oismHost));
        crptWidget->oismPortSpin->setValue(o.oismPort);
        crptWidget->oismTimerSpin->setValue(o.oismTimer);
        crptWidget->okpServerEdit->setText(fromDeviceText(conv, o.okpHost, sizeof o.okpHost));
        crptWidget->okpPortSpin->setValue(o.okpPort);
    }
}

void OfdTab53::fillContext(ValidationContext& ctx)
{
    const QString inn = regWidget->innEdit->text();
    // Present means the INN passes the check with empty disallowed and is not made only of zeros;
    // an empty text has as many zeros as characters, so it never counts. OrgTab53::validate then
    // requires an e-mail address.
    ctx.ofdInnPresent =
        config->innCheck(inn.toLatin1().constData(), false) && inn.count(QLatin1Char('0')) != inn.size();
}

void OfdTab53::validate(IssueWidget* issues, const ValidationContext& ctx)
{
    // Only country 0 gets the INN, check-site and tax-site checks; the address, port and name
    // checks apply to every country. addIssue's last argument is the level.
    const bool russia = config->country == 0;
    const QString inn = regWidget->innEdit->text();
    if (russia) {
        const QString wrong = QString::fromUtf8("ИНН ОФД содержит некорректное значение: %1").arg(inn);
        // An empty INN is a warning and a failing one is critical. An INN that passes the check
        // but is not marked present is accepted only as twelve zeros; ten zeros are reported here,
        // and repair widens them to twelve.
        if (inn.isEmpty())
            addIssue(issues, regWidget, QString::fromUtf8("ИНН ОФД не задан"), 2);
        else if (!config->innCheck(inn.toLatin1().constData(), false))
            addIssue(issues, regWidget, wrong, 3);
        else if (!ctx.ofdInnPresent && !isAllZeros(inn, 12))
            addIssue(issues, regWidget, wrong, 3);
    }
    if (ofdAddressEdit->text().isEmpty())
        addIssue(issues, ofdAddressEdit, QString::fromUtf8("Адрес подключения к ОФД не задан"), 1);
    if (ofdPortSpin->value() == 0)
        addIssue(issues, ofdPortSpin, QString::fromUtf8("Порт подключения к ОФД не задан"), 1);
    if (russia && regWidget->checkSiteEdit->text().isEmpty())
        addIssue(issues, regWidget, QString::fromUtf8("Адрес проверки чеков не задан"), 1);
    if (russia && regWidget->taxSiteEdit->text().isEmpty())
        addIssue(issues, regWidget, QString::fromUtf8("Адрес сайта ФНС не задан"), 1);
    if (regWidget->nameEdit->text().isEmpty())
        addIssue(issues, regWidget, QString::fromUtf8("Наименование ОФД не задано"), 1);
}

void OfdTab53::repair(const ValidationContext&)
{
    // Ten zeros become twelve; any other INN is left as it is.
    if (isAllZeros(regWidget->innEdit->text(), 10))
        regWidget->innEdit->setText(QString(12, QLatin1Char('0')));
    // A non-empty site is kept; an empty one gets the default the constructor puts in.
    if (regWidget->taxSiteEdit->text().isEmpty())
        regWidget->taxSiteEdit->setText(DevOfdInfo::defaultTaxSite());
}

void OfdTab53::selectOfd()
{
    OfdDialog dialog;
    connect(&dialog, &OfdDialog::selectItem, this, &OfdTab53::onSelectOfd);
    dialog.exec();
}

void OfdTab53::selectOism()
{
    // Type 0 is the OISM directory. The dialog emits selectItem before accept, so onSelectOism
    // runs inside exec while the stack-held dialog still exists.
    OismDialog dialog(0);
    connect(&dialog, &OismDialog::selectItem, this, &OfdTab53::onSelectOism);
    dialog.exec();
}

void OfdTab53::selectOkp()
{
    OismDialog dialog(1);
    connect(&dialog, &OismDialog::selectItem, this, &OfdTab53::onSelectOkp);
    dialog.exec();
}

void OfdTab53::onSelectOfd(int id)
{
    // The directory dialogs show the local database's rows: the pick reads the same.
    BomOfd record(velmora::db::localConnectionName());
    // Only a select that leaves the record Synced goes on. Then the name, INN, check site, address
    // and port are overwritten, and the tax-service site is kept.
    record.setId(qint64(id));
    if (!record.select() || record.state != PerObject::Synced)
        return;
    regWidget->nameEdit->setText(record.name().toString());
    regWidget->innEdit->setText(record.inn().toString());
    regWidget->checkSiteEdit->setText(record.site().toString());
    ofdAddressEdit->setText(record.url().toString());
    ofdPortSpin->setValue(storedPort(record.port()));
}

void OfdTab53::onSelectOism(int id)
{
    // The directory buttons exist only with the marking widget, but these slots are public;
    // without it, a call does nothing.
    if (crptWidget) {
        BomOism record(velmora::db::localConnectionName());
        pickServer(record, id, crptWidget->oismServerEdit, crptWidget->oismPortSpin);
    }
}

void OfdTab53::onSelectOkp(int id)
{
    if (crptWidget) {
        BomOkp record(velmora::db::localConnectionName());
        pickServer(record, id, crptWidget->okpServerEdit, crptWidget->okpPortSpin);
    }
}
