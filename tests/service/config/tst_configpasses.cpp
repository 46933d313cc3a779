// The configuration window's passes over its pages on images of several firmware models of
// both countries, made with the model classes: build, load, validate, repair, store.
#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "config/cfgmarkingbox.h"
#include "config/cfgpaymentbox.h"
#include "config/cfgprintbox.h"
#include "config/cfgprinterbox.h"
#include "config/configtab53.h"
#include "config/crptwidget.h"
#include "config/depttab.h"
#include "config/depttablemodel.h"
#include "config/designtab.h"
#include "config/goodswidget.h"
#include "config/markingtab.h"
#include "config/ofdregwidget.h"
#include "config/ofdtab53.h"
#include "config/orgnumberswidget.h"
#include "config/orgtab53.h"
#include "config/positionlistmodel.h"
#include "config/positiontab.h"
#include "config/registrationtab53.h"
#include "config/scannerwidget.h"
#include "config/traderulesbox.h"
#include "config/usertab53.h"
#include "config/usertablemodel53.h"
#include "configtest.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include <cstring>

using namespace configtest;

// Registers DeviceVersion with Qt's type system so it can serve as a QTest data column through
// addColumn<DeviceVersion> and QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(DeviceVersion)

namespace {

// Tab titles joined with '|' in the order PageSet shows them, for models that have the marking
// page; pagesByModel_data picks this list when country != 1 and minor >= 56.
const char* const Ru = "Конфигурация|Маркировка|Должности|Пользователи|Отделы|Реквизиты организации|"
                       "Дизайн чека|Настройки ОФД|Регистрационные данные";
// The same titles without the marking page, for Kazakh models (country 1) and for every model
// below minor 56.
const char* const NoMarking = "Конфигурация|Должности|Пользователи|Отделы|Реквизиты организации|Дизайн чека|"
                              "Настройки ОФД|Регистрационные данные";

// Declared ahead so varied can finish by filling the requisite blocks, which
// validateRepairValidate also uses on its own.
void variedRequisites(DeviceParams& p);

// A configuration that differs from the defaults everywhere the pages look, with values
// every model can keep.
void varied(DeviceParams& p)
{
    // Fields are written straight into the model blocks of p, which deviceImage then builds the
    // image from; every value here differs from what editAll puts into the controls, so a store
    // that changes a field always changes bytes.
    DevConfig& c = *p.config;
    c.keyboardSensitivity = 2;
    c.keySound = 0;
    c.displayTimer = 30;
    c.displayMode = 1;
    c.tradeModes = 0x23;
    c.paymentKinds = 0x05;
    c.printMask = 0x09;
    c.printDensity = 3;
    c.printerFlags = 1;
    c.codeSize = 3;
    c.weightPrefix = 27;
    c.maxPrice = 1234500;
    c.maxDeposit = 99900;
    c.maxQuantity = 50000;
    c.tradeFlags = 2;
    c.departmentCount = 5;
    c.defaultDepartment = 4;
    c.defaultCashier = 3;
    // Kazakh models from minor 56 do not keep this number; checkEdited expects it to read back
    // empty there.
    toDeviceText(c.conv, QStringLiteral("VM-7"), c.machineNumber, sizeof c.machineNumber);
    // Position 2 is set so the positions page check can see that an edit of row 0 leaves the other
    // rows alone.
    p.positions->setName(2, QString::fromUtf8("Кладовщик"));
    // Record 1 stays untouched by editAll, which edits only row 0; checkEdited reads its name back
    // as "Service" to prove the users page keeps records it did not edit.
    DevUser& hidden = p.users->users[1];
    hidden.flags = 0x0009;
    toDeviceText(hidden.conv, QStringLiteral("Service"), hidden.shortName, sizeof hidden.shortName);
    DevUser& u = p.users->users[2];
    toDeviceText(u.conv, QString::fromUtf8("Ольга"), u.shortName, sizeof u.shortName);
    // A valid twelve-digit INN, so this record gives validation nothing to report.
    toDeviceText(u.conv, QString::fromLatin1(GoodInnRu12), u.userInn, sizeof u.userInn);
    u.flags = 0x0005;
    u.jobTitle = 3;
    DevDepartment& d = p.departments->departments[3];
    toDeviceText(d.conv, QString::fromUtf8("Бакалея"), d.deptName, sizeof d.deptName);
    d.vat = 2;
    d.taxSystem = 2;
    // The single goods block of the marking page; its department 4 and price 10.5 must differ from
    // the combo index and price text that editAll sets.
    DevGoods& g = *p.marking->goods;
    toDeviceText(g.conv, QString::fromUtf8("Маркированный сыр"), g.goodsName, sizeof g.goodsName);
    toDeviceText(g.conv, QStringLiteral("77"), g.code, sizeof g.code);
    g.setBarcode(GoodEan13);
    g.setPrice(10.5);
    g.dept = 4;
    g.attribute = 1;
    // The organisation, design and OFD blocks are filled last, with the organisation number chosen
    // by country.
    variedRequisites(p);
}

// The organisation, receipt design and OFD blocks of the varied configuration.
void variedRequisites(DeviceParams& p)
{
    DevOrgInfo& o = *p.orgInfo;
    // Country 1 is Kazakh and takes an IIN; orgValidate shows that a Russian INN is rejected
    // there, and the reverse holds for Russian models.
    const bool kz = p.version.country == 1;
    toDeviceText(o.conv, QString::fromLatin1(kz ? GoodIinKz : GoodInnRu10), o.orgInn, sizeof o.orgInn);
    toDeviceText(o.conv, QString::fromUtf8("ООО Ромашка"), o.orgName, sizeof o.orgName);
    toDeviceText(o.conv, QString::fromUtf8("г. Тверь, ул. Лесная, 1"), o.installAddress, sizeof o.installAddress);
    toDeviceText(o.conv, QString::fromUtf8("Магазин №2"), o.settlementPlace, sizeof o.settlementPlace);
    toDeviceText(o.conv, QStringLiteral("shop@example.ru"), o.orgEmail, sizeof o.orgEmail);
    toDeviceText(o.conv, QStringLiteral("47.11"), o.activityCode, sizeof o.activityCode);

    DevDesign& design = *p.design;
    // The empty middle line is kept because empty lines between filled ones are stored, while
    // trailing empty lines are dropped, as designLines shows.
    design.setHeaderLines({QString::fromUtf8("ООО Ромашка"), QString(), QString::fromUtf8("Добро пожаловать")});
    design.setFooterLines({QString::fromUtf8("Спасибо за покупку!")});
    design.setQrText(QStringLiteral("https://example.ru/q"));
    // Bit 0 is the print check: designQrByModel loads 0x41 as checked and stores 0x40 once it is
    // cleared, and checkEdited expects 0x81 to become 0x80 in the same way.
    design.qrFlags = 0x81;
    design.qrSize = 4;

    DevOfdInfo& f = *p.ofdInfo;
    toDeviceText(f.conv, QStringLiteral("ofd.example.ru"), f.ofdHost, sizeof f.ofdHost);
    toDeviceText(f.conv, QString::fromLatin1(GoodInnRu10), f.ofdInn, sizeof f.ofdInn);
    toDeviceText(f.conv, QString::fromUtf8("ООО Оператор"), f.ofdName, sizeof f.ofdName);
    toDeviceText(f.conv, QStringLiteral("check.example.ru"), f.checkSite, sizeof f.checkSite);
    toDeviceText(f.conv, QStringLiteral("tax.example.ru"), f.taxSite, sizeof f.taxSite);
    toDeviceText(f.conv, QStringLiteral("oism.example.ru"), f.oismHost, sizeof f.oismHost);
    toDeviceText(f.conv, QStringLiteral("okp.example.ru"), f.okpHost, sizeof f.okpHost);
    f.ofdPort = 7777;
    f.ofdTimer = 60;
    f.fnTimer = 45;
    // checkEdited expects this word, together with the OISM and OKP fields below, to read back
    // only on Russian models from minor 64; on the rest they read back as zero, with the OISM
    // timer as 5.
    f.ofdWord = 0x1234;
    f.oismPort = 19101;
    f.oismTimer = 10;
    f.okpPort = 8888;
}

QList<DeviceVersion> models()
{
    // Ten models across both countries, given as version(minor, country, build); this set drives
    // each data-driven pass in this file.
    return {version(54, 0, 60), version(55, 1, 60),  version(56, 0, 70),  version(56, 1, 70),  version(59, 0, 74),
            version(60, 1, 90), version(63, 0, 102), version(64, 0, 203), version(65, 0, 230), version(65, 1, 230)};
}

QString modelName(const DeviceVersion& v)
{
    // For example version(65, 1, 230) gives "65.230 Kz", which names the data rows.
    return QStringLiteral("%1.%2%3").arg(v.minor).arg(v.build).arg(v.country == 1 ? " Kz" : "");
}

QByteArray saved(DeviceParams& p, const QByteArray& background)
{
    // Save writes over a copy of the background image, so bytes outside the blocks p owns keep
    // their old values; that lets the result be compared byte for byte with a baseline of the same
    // image.
    QByteArray out = background;
    p.save(out);
    return out;
}

// Byte ranges of the image that storing a page may change; onlyWithin checks that every byte
// differing from the baseline falls inside one of them. A page that has no entry gets an empty
// list, and only the registration page, which returns before the check, reaches that case.
Ranges rangesOf(DeviceWidget* page, const DeviceParams& p)
{
    if (qobject_cast<ConfigTab53*>(page)) {
        // The last configuration range moves with the model: minor 63 and up use 128 to 149, older
        // models 93 to 114.
        const int tail = p.version.minor >= 63 ? 128 : 93;
        return {{34, 52}, {60, 80}, {84, 86}, {tail, tail + 21}};
    }
    if (qobject_cast<MarkingTab*>(page))
        return {{13, 15}, {5376, 5504}};
    if (qobject_cast<PositionTab*>(page))
        return {{p.positions->offset(), p.positions->offset() + 128}};
    if (qobject_cast<UserTab53*>(page))
        return {{80, 81}, {DevUsers::Offset, DevUsers::Offset + 16 * DevUsers::RecordSize}};
    if (qobject_cast<DeptTab*>(page))
        return {{32, 34}, {DevDepartments::Offset, DevDepartments::Offset + 256}};
    if (qobject_cast<OrgTab53*>(page)) {
        const int o = DevOrgInfo::Offset;
        return {{o, o + 12},        {o + 13, o + 77},   {o + 78, o + 126},
                {o + 256, o + 496}, {o + 512, o + 752}, {o + 768, o + 1008}};
    }
    if (qobject_cast<DesignTab*>(page)) {
        const int d = DevDesign::Offset, q = DevDesign::QrOffset;
        return {{d, d + 132}, {d + 256, d + 388}, {q, q + 2}, {q + 16, q + 256}};
    }
    if (qobject_cast<OfdTab53*>(page)) {
        const int o = DevOfdInfo::Offset;
        return {{o, o + 64},       {o + 65, o + 77},   {o + 78, o + 84},
                {o + 86, o + 121}, {o + 128, o + 194}, {o + 256, o + 1024}};
    }
    return {};
}

// Sets every control of a page to a value other than the varied image holds.
void editAll(DeviceWidget* page)
{
    if (auto* c = qobject_cast<ConfigTab53*>(page)) {
        c->sensitivitySpin->setValue(1);
        c->keySoundCheck->setChecked(true);
        c->powerOffSpin->setValue(60);
        // Combo indexes are stored plus one: index 1 reads back as display mode 2.
        c->displayModeCombo->setCurrentIndex(1);
        c->saleModeCheck->setChecked(true);
        c->purchaseModeCheck->setChecked(false);
        c->mainModeCombo->setCurrentIndex(0);
        c->paymentBox->setMask(0x02);
        c->printBox->setMask(0x06);
        c->printerBox->setDensity(1);
        c->printerBox->setFlags(0);
        c->scannerBox->setCodeSize(4);
        c->scannerBox->setWeightPrefix(22);
        // Amounts are typed as decimals and stored in units of 1/10000: "99.99" becomes 999900,
        // "100" becomes 1000000 and "3.5" becomes 35000.
        c->tradeRulesBox->maxPriceEdit->setText(QStringLiteral("99.99"));
        c->tradeRulesBox->maxDepositEdit->setText(QStringLiteral("100"));
        c->tradeRulesBox->maxQuantityEdit->setText(QStringLiteral("3.5"));
        c->tradeRulesBox->setFlags(1);
        c->vendingNumberEdit->setText(QStringLiteral("N2"));
    } else if (auto* m = qobject_cast<MarkingTab*>(page)) {
        // With these three checks the marking flags read back as 0x03 below minor 65 and 0x13 from
        // 65.
        m->markingBox->setNoDirectory(true);
        m->markingBox->setMrp(true);
        m->markingBox->setMeasuredGoods(true);
        m->goodsWidget->nameEdit->setText(QString::fromUtf8("Обувь маркированная"));
        m->goodsWidget->codeEdit->setText(QStringLiteral("5"));
        m->goodsWidget->barcodeEdit->setText(QStringLiteral("4600000000008"));
        m->goodsWidget->priceEdit->setText(QStringLiteral("1.25"));
        // Index 1 is stored as department 2, against the varied department 4.
        m->goodsWidget->deptCombo->setCurrentIndex(1);
    } else if (auto* pos = qobject_cast<PositionTab*>(page)) {
        pos->model->setData(pos->model->index(0), QStringLiteral("Chief"));
    } else if (auto* u = qobject_cast<UserTab53*>(page)) {
        u->model->setData(u->model->index(0, UserTableModel53::Name), QStringLiteral("Anna"));
        // An empty code clears the barcode: checkEdited expects 13 zero bytes.
        u->model->setData(u->model->index(0, UserTableModel53::Code), QString());
        // The password is stored padded with zero bytes to six.
        u->model->setData(u->model->index(0, UserTableModel53::Password), QStringLiteral("1"));
        u->model->setData(u->model->index(0, UserTableModel53::Active), true);
        u->defaultCashierCombo->setCurrentIndex(0);
    } else if (auto* d = qobject_cast<DeptTab*>(page)) {
        d->model->setData(d->model->index(0, DeptTableModel::Name), QStringLiteral("Food"));
        d->model->setData(d->model->index(0, DeptTableModel::Vat), 6);
        // Sixteen departments, with index 15 as default, read back as count 16 and default
        // department 16.
        d->deptCountSpin->setValue(16);
        d->defaultDeptCombo->setCurrentIndex(15);
    } else if (auto* o = qobject_cast<OrgTab53*>(page)) {
        o->numbersWidget->innEdit->setText(QStringLiteral("500100732259"));
        o->numbersWidget->okvedEdit->setText(QStringLiteral("62.01"));
        // The tab and the line feed below are stored as blanks, and the address keeps its outer
        // blanks, whereas the e-mail on the next edit is trimmed.
        o->nameEdit->setText(QString::fromUtf8("ИП Петров\tи сыновья"));
        o->addressEdit->setText(QString::fromUtf8(" Тверь\nЛесная 2 "));
        o->placeEdit->setText(QString::fromUtf8("Киоск"));
        o->emailEdit->setText(QStringLiteral(" a@b.ru "));
    } else if (auto* ds = qobject_cast<DesignTab*>(page)) {
        ds->headerWidget->setLines({QStringLiteral("A"), QString(), QStringLiteral("B")});
        // An empty list stores an empty footer.
        ds->footerWidget->setLines({});
        // The QR controls exist only on models with the receipt QR code (minor 60 and up, per
        // checkEdited and designQrByModel); elsewhere the pointer is null.
        if (ds->qrGroup) {
            ds->qrTextEdit->setText(QStringLiteral("QR"));
            ds->qrPrintCheck->setChecked(false);
            ds->qrSizeSpin->setValue(5);
        }
    } else if (auto* f = qobject_cast<OfdTab53*>(page)) {
        // Outer blanks are trimmed on store, so the host reads back as "ofd2.example.ru".
        f->ofdAddressEdit->setText(QStringLiteral(" ofd2.example.ru "));
        f->ofdPortSpin->setValue(21101);
        f->ofdTimerSpin->setValue(3);
        f->fnTimerSpin->setValue(3600);
        f->regWidget->innEdit->setText(QString::fromLatin1(GoodInnRu12));
        f->regWidget->nameEdit->setText(QStringLiteral("Operator"));
        f->regWidget->checkSiteEdit->setText(QStringLiteral("c.example.ru"));
        f->regWidget->taxSiteEdit->setText(QStringLiteral("t.example.ru"));
        // The OISM box is null on Kazakh models and below minor 64 (see ofdBoxesByModel); the
        // ports are set to 1 and 65535 to test both ends of their range.
        if (f->crptWidget) {
            f->crptWidget->oismServerEdit->setText(QStringLiteral("o2.example.ru"));
            f->crptWidget->oismPortSpin->setValue(1);
            f->crptWidget->oismTimerSpin->setValue(60);
            f->crptWidget->okpServerEdit->setText(QStringLiteral("k2.example.ru"));
            f->crptWidget->okpPortSpin->setValue(65535);
        }
    }
}

// What editAll put there, read back through the model classes.
void checkEdited(DeviceWidget* page, const DeviceParams& p)
{
    // Every check runs on parameters loaded anew from the stored image, so each value has gone
    // through page, store, save and load.
    const DevConfig& c = *p.config;
    if (qobject_cast<ConfigTab53*>(page)) {
        QCOMPARE(int(c.keyboardSensitivity), 1);
        QCOMPARE(int(c.keySound), 1);
        QCOMPARE(int(c.displayTimer), 60);
        // Combo index 1 plus one.
        QCOMPARE(int(c.displayMode), 2);
        QCOMPARE(int(c.tradeModes), 0x11);
        QCOMPARE(int(c.paymentKinds), 0x02);
        QCOMPARE(int(c.printMask), 0x06);
        QCOMPARE(int(c.printDensity), 1);
        QCOMPARE(int(c.printerFlags), 0);
        QCOMPARE(int(c.codeSize), 4);
        QCOMPARE(int(c.weightPrefix), 22);
        QCOMPARE(c.maxPrice, qint64(999900));
        QCOMPARE(c.maxDeposit, qint64(1000000));
        QCOMPARE(c.maxQuantity, qint64(35000));
        QCOMPARE(c.tradeFlags, 1);
        // Kazakh models from minor 56 drop the machine number on store.
        const bool keepsNumber = p.version.country != 1 || p.version.minor < 56;
        QCOMPARE(fromDeviceText(c.conv, c.machineNumber, 21), keepsNumber ? QStringLiteral("N2") : QString());
    } else if (qobject_cast<MarkingTab*>(page)) {
        // The three marking checks give 0x03 below minor 65 and 0x13 from 65.
        QCOMPARE(int(c.markingFlags), p.version.minor >= 65 ? 0x13 : 0x03);
        const DevGoods& g = *p.marking->goods;
        QCOMPARE(fromDeviceText(g.conv, g.goodsName, 84), QString::fromUtf8("Обувь маркированная"));
        QCOMPARE(fromDeviceText(g.conv, g.code, 5), QStringLiteral("5"));
        QCOMPARE(g.barcode(), QByteArray("4600000000008"));
        // "1.25" at 1/10000 units gives 12500.
        QCOMPARE(g.price, qint64(12500));
        QCOMPARE(int(g.dept), 2);
    } else if (qobject_cast<PositionTab*>(page)) {
        QCOMPARE(p.positions->name(0), QStringLiteral("Chief"));
        // Only row 0 was edited; position 2 keeps the varied name.
        QCOMPARE(p.positions->name(2), QString::fromUtf8("Кладовщик"));
    } else if (qobject_cast<UserTab53*>(page)) {
        const DevUser& u = p.users->users[0];
        QCOMPARE(fromDeviceText(u.conv, u.shortName, 14), QStringLiteral("Anna"));
        // The cleared code is zero-filled over all 13 bytes.
        QCOMPARE(QByteArray(u.userCode, 13), QByteArray(13, '\0'));
        QCOMPARE(QByteArray(u.password, 6), QByteArray("1\0\0\0\0\0", 6));
        QCOMPARE(int(u.flags), 0x0005);
        // Combo index 0 plus one.
        QCOMPARE(int(c.defaultCashier), 1);
        // Record 1 keeps its varied name after the page stored row 0.
        QCOMPARE(fromDeviceText(nullptr, p.users->users[1].shortName, 14), QStringLiteral("Service"));
    } else if (qobject_cast<DeptTab*>(page)) {
        const DevDepartment& d = p.departments->departments[0];
        QCOMPARE(fromDeviceText(d.conv, d.deptName, 12), QStringLiteral("Food"));
        QCOMPARE(int(d.vat), 6);
        // The department number is the row plus one.
        QCOMPARE(int(d.deptNumber), 1);
        QCOMPARE(int(c.departmentCount), 16);
        QCOMPARE(int(c.defaultDepartment), 16);
    } else if (qobject_cast<OrgTab53*>(page)) {
        const DevOrgInfo& o = *p.orgInfo;
        QCOMPARE(fromDeviceText(o.conv, o.orgInn, 12), QStringLiteral("500100732259"));
        // Only Kazakh models from minor 56 have the activity code field; elsewhere the typed code
        // is not written (see orgLabelByCountry).
        const bool okved = p.version.country == 1 && p.version.minor >= 56;
        QCOMPARE(fromDeviceText(o.conv, o.activityCode, 48), okved ? QStringLiteral("62.01") : QString());
        // The tab typed in the name is stored as a blank.
        QCOMPARE(fromDeviceText(o.conv, o.orgName, 240), QString::fromUtf8("ИП Петров и сыновья"));
        // The line feed becomes a blank and the outer blanks stay; the e-mail below is trimmed.
        QCOMPARE(fromDeviceText(o.conv, o.installAddress, 240), QString::fromUtf8(" Тверь Лесная 2 "));
        QCOMPARE(fromDeviceText(o.conv, o.settlementPlace, 240), QString::fromUtf8("Киоск"));
        QCOMPARE(fromDeviceText(o.conv, o.orgEmail, 64), QStringLiteral("a@b.ru"));
    } else if (qobject_cast<DesignTab*>(page)) {
        const DevDesign& d = *p.design;
        QCOMPARE(d.headerLines(), QStringList({QStringLiteral("A"), QString(), QStringLiteral("B")}));
        QCOMPARE(fromDeviceText(d.conv, d.footer, 132), QString());
        // Only models from minor 60 have the QR block; older ones are not checked here.
        if (p.version.minor >= 60) {
            QCOMPARE(d.qrText(), QStringLiteral("QR"));
            QCOMPARE(int(d.qrFlags), 0x80);
            QCOMPARE(int(d.qrSize), 5);
        }
    } else if (qobject_cast<OfdTab53*>(page)) {
        const DevOfdInfo& f = *p.ofdInfo;
        QCOMPARE(fromDeviceText(f.conv, f.ofdHost, 64), QStringLiteral("ofd2.example.ru"));
        QCOMPARE(int(f.ofdPort), 21101);
        QCOMPARE(int(f.ofdTimer), 3);
        QCOMPARE(int(f.fnTimer), 3600);
        QCOMPARE(fromDeviceText(f.conv, f.ofdInn, 12), QString::fromLatin1(GoodInnRu12));
        QCOMPARE(fromDeviceText(f.conv, f.ofdName, 256), QStringLiteral("Operator"));
        // Kazakh models from minor 56 keep neither the check site nor the tax site.
        const bool sites = !(p.version.country == 1 && p.version.minor >= 56);
        QCOMPARE(fromDeviceText(f.conv, f.checkSite, 256), sites ? QStringLiteral("c.example.ru") : QString());
        QCOMPARE(fromDeviceText(f.conv, f.taxSite, 256), sites ? QStringLiteral("t.example.ru") : QString());
        // Only Russian models from minor 64 keep the OISM and OKP fields and the OFD word.
        const bool oism = p.version.country != 1 && p.version.minor >= 64;
        QCOMPARE(fromDeviceText(f.conv, f.oismHost, 31), oism ? QStringLiteral("o2.example.ru") : QString());
        QCOMPARE(int(f.oismPort), oism ? 1 : 0);
        QCOMPARE(int(f.oismTimer), oism ? 60 : 5);
        QCOMPARE(fromDeviceText(f.conv, f.okpHost, 64), oism ? QStringLiteral("k2.example.ru") : QString());
        QCOMPARE(int(f.okpPort), oism ? 65535 : 0);
        QCOMPARE(int(f.ofdWord), oism ? 0x1234 : 0);
    }
}

} // namespace

class TestConfigPasses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pagesByModel_data();
    void pagesByModel();
    void roundTripKeepsImage_data();
    void roundTripKeepsImage();
    void storeWritesOnlyItsFields_data();
    void storeWritesOnlyItsFields();
    void validateRepairValidate_data();
    void validateRepairValidate();
    void issuesLeadToTheirField();
    void unreadableImageChangesNothing_data();
    void unreadableImageChangesNothing();
};

void TestConfigPasses::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora Engineering"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Service"));
}

void TestConfigPasses::init()
{
    // Clears the recorded message boxes before each test, so shown() counts only this test's
    // boxes; unreadableImageChangesNothing relies on counts of exactly one and two.
    MessageBox::clear();
}

void TestConfigPasses::pagesByModel_data()
{
    QTest::addColumn<DeviceVersion>("model");
    QTest::addColumn<QString>("tabs");
    for (const DeviceVersion& v : models()) {
        const bool marking = v.country != 1 && v.minor >= 56;
        QTest::newRow(qPrintable(modelName(v))) << v << QString::fromUtf8(marking ? Ru : NoMarking);
    }
}

void TestConfigPasses::pagesByModel()
{
    QFETCH(DeviceVersion, model);
    QFETCH(QString, tabs);
    PageSet set(model);
    // Tab order and presence are compared as one joined string.
    QCOMPARE(set.tabTitles().join('|'), tabs);
    for (DeviceWidget* p : set.pages) {
        // Each page must share the set's tab widget and carry the model's minor.
        QCOMPARE(p->tabs, set.tabs.get());
        QCOMPARE(p->config->minor, model.minor);
    }
}

void TestConfigPasses::roundTripKeepsImage_data()
{
    QTest::addColumn<DeviceVersion>("model");
    QTest::addColumn<bool>("variedImage");
    for (const DeviceVersion& v : models()) {
        QTest::newRow(qPrintable(modelName(v) + " defaults")) << v << false;
        // Two rows per model: the defaults image and the varied one.
        QTest::newRow(qPrintable(modelName(v) + " varied")) << v << true;
    }
}

void TestConfigPasses::roundTripKeepsImage()
{
    QFETCH(DeviceVersion, model);
    QFETCH(bool, variedImage);
    // A new block keeps the template's barcode as zeros; the page writes an empty barcode in
    // the packed form the device uses (0xFF bytes), so the defaults start from that form.
    // A QR size outside 1 to 9 is shown, and stored again, as the nearest size the device prints.
    const auto defaults = [](DeviceParams& p) {
        p.marking->goods->setBarcode(QByteArray());
        p.design->qrSize = 1;
    };
    // The lambda is wrapped in std::function so both arms of the conditional have one type.
    const QByteArray image = deviceImage(model, variedImage ? varied : std::function<void(DeviceParams&)>(defaults));
    // The baseline is the image as resaved gives it for this model; a load and store through all
    // pages must reproduce it byte for byte.
    const QByteArray baseline = resaved(model, image);

    PageSet set(model);
    DeviceParams loaded(model);
    loaded.load(image, OrganisationTexts());
    set.load(&loaded);
    // The window stores into a fresh set read from the held image.
    DeviceParams target(model);
    target.load(image, OrganisationTexts());
    set.store(&target);
    const QByteArray out = saved(target, image);
    const QList<int> diff = differences(baseline, out);
    // diff.value(0) yields 0 on an empty list; the message matters only on failure.
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("first changed byte %1").arg(diff.value(0))));
    // A clean round trip must not raise any message box.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestConfigPasses::storeWritesOnlyItsFields_data()
{
    QTest::addColumn<DeviceVersion>("model");
    QTest::addColumn<int>("page");
    for (const DeviceVersion& v : models()) {
        // A set is built per model only to count its pages and name each row after its tab title.
        PageSet set(v);
        for (int i = 0; i < set.pages.size(); ++i)
            QTest::newRow(qPrintable(modelName(v) + " " + set.tabTitles().at(i))) << v << i;
    }
}

void TestConfigPasses::storeWritesOnlyItsFields()
{
    QFETCH(DeviceVersion, model);
    QFETCH(int, page);
    // The varied image ensures that each value editAll sets differs from what the image holds.
    const QByteArray image = deviceImage(model, varied);
    const QByteArray baseline = resaved(model, image);

    PageSet set(model);
    DeviceWidget* p = set.pages.at(page);
    DeviceParams loaded(model);
    loaded.load(image, OrganisationTexts());
    p->load(&loaded);
    editAll(p);
    DeviceParams target(model);
    target.load(image, OrganisationTexts());
    p->store(&target);
    const QByteArray out = saved(target, image);
    if (qobject_cast<RegistrationTab53*>(p)) {
        // The registration data are changed only by a registration, never by a store.
        QCOMPARE(out, baseline);
        return;
    }
    // The edit must change something, and only bytes within the page's own ranges.
    QVERIFY(out != baseline);
    QVERIFY(onlyWithin(baseline, out, rangesOf(p, target)));

    // The result is read back through a fresh parameter set, so checkEdited sees what a later load
    // would see.
    DeviceParams readBack(model);
    readBack.load(out, OrganisationTexts());
    checkEdited(p, readBack);
}

void TestConfigPasses::validateRepairValidate_data()
{
    QTest::addColumn<DeviceVersion>("model");
    for (const DeviceVersion& v : models())
        QTest::newRow(qPrintable(modelName(v))) << v;
}

void TestConfigPasses::validateRepairValidate()
{
    QFETCH(DeviceVersion, model);
    const bool marking = model.country != 1 && model.minor >= 56;
    // Each line below plants one fault for a page to report; the expected list follows the pages'
    // order.
    const QByteArray image = deviceImage(model, [](DeviceParams& p) {
        p.config->displayMode = 0;
        p.config->paymentKinds = 0;
        p.config->defaultCashier = 0;
        p.config->defaultDepartment = 0;
        // User 4 gets an invalid EAN-13 as code, user 5 a ten-digit INN with a wrong check digit.
        toDeviceText(nullptr, QString::fromLatin1(BadEan13), p.users->users[4].userCode, 13);
        toDeviceText(nullptr, QStringLiteral("1234567890"), p.users->users[5].userInn, 12);
        // User 6 gets user 7's code, which makes a duplicate; the repair keeps record 6's copy and
        // clears record 7's.
        std::memcpy(p.users->users[6].userCode, p.users->users[7].userCode, 13);
        p.departments->departments[0].taxSystem = 1;
        p.departments->departments[1].taxSystem = 8;
        // Attribute 0 gives the marking page the goods attribute issue.
        p.marking->goods->attribute = 0;
        // A complete organisation without e-mail; an OFD INN of ten zeros (no operator, so
        // the e-mail is not asked for) and no tax service site.
        variedRequisites(p);
        toDeviceText(nullptr, QStringLiteral("0000000000"), p.ofdInfo->ofdInn, 12);
        toDeviceText(nullptr, QString(), p.ofdInfo->taxSite, 256);
        toDeviceText(nullptr, QString(), p.orgInfo->orgEmail, 64);
    });
    const bool russia = model.country != 1;
    PageSet set(model);
    // The tax code is set on the registration data the pages take from the set.
    set.registration.taxcode = 0x06;
    // Registered, with a registration number that does not belong to serial and INN.
    set.registration.regNumber = QStringLiteral("0000000000000000");
    set.registration.fdSerial = QStringLiteral("9999078900001234");
    DeviceParams params(model);
    params.load(image, OrganisationTexts());
    // Serial "0000000001" with an all-zero registration number does not match, so Russian models
    // report it at level 2.
    params.setRegistration(QStringLiteral("0000000001"), set.registration);
    set.load(&params);

    set.validate();
    // Each entry is "level text"; levels 3, 2 and 1 appear below, and the order follows the pages:
    // configuration, marking, users, departments, OFD and registration.
    QStringList expected = {
        QString::fromUtf8("3 Не установлен режим индикации"),
        QString::fromUtf8("3 Не задан ни один вид оплаты"),
    };
    if (marking)
        expected +=
            QStringList{QString::fromUtf8("3 Наименование не задано"), QString::fromUtf8("3 Внутренний код не задан"),
                        QString::fromUtf8("3 Некорректный признак товара")};
    // The duplicated code, read back after load, as the issue quotes it.
    const QString code7 = QString::fromLatin1(QByteArray(params.users->users[7].userCode, 13));
    expected += QStringList{
        QString::fromUtf8("3 Не установлен кассир по умолчанию"),
        QString::fromUtf8("3 Штрихкод содержит некорректное значение %1").arg(BadEan13),
        QString::fromUtf8("3 ИНН содержит некорректное значение 1234567890"),
        QString::fromUtf8("3 Дублирование Штрихкода %1").arg(code7),
        QString::fromUtf8("3 Не установлен отдел по умолчанию"),
    };
    // The tax system issue is reported once for each of the 16 department rows.
    for (int row = 0; row < 16; ++row)
        expected.append(QString::fromUtf8("3 СНО содержит некорректное значение"));
    const QString wrongRegNumber = QString::fromUtf8("2 Регистрационный номер содержит некорректное значение");
    // Only Russian models check the OFD INN, the tax service site and the registration number.
    if (russia)
        expected += QStringList{QString::fromUtf8("3 ИНН ОФД содержит некорректное значение: 0000000000"),
                                QString::fromUtf8("1 Адрес сайта ФНС не задан"), wrongRegNumber};
    QCOMPARE(set.issues(), expected);

    // Repair, then the window validates again: what is left is for the user to decide (the
    // default cashier the repair chose is not active, the registration number is the
    // device's).
    set.repair();
    QStringList left = {QString::fromUtf8("2 Пользователь по умолчанию (Кассир 1) не активен")};
    if (russia)
        left.append(wrongRegNumber);
    QCOMPARE(set.issues(), left);
    set.validate();
    QCOMPARE(set.issues(), left);

    // The repaired values are stored.
    DeviceParams target(model);
    target.load(image, OrganisationTexts());
    set.store(&target);
    // The repairs reach the image: display mode, payment kinds, default cashier and default
    // department become 1, and department 0's tax system becomes 2.
    QCOMPARE(int(target.config->displayMode), 1);
    QCOMPARE(int(target.config->paymentKinds), 1);
    QCOMPARE(int(target.config->defaultCashier), 1);
    QCOMPARE(int(target.config->defaultDepartment), 1);
    QCOMPARE(int(target.departments->departments[0].taxSystem), 2);
    // The later duplicate (record 7) is cleared; record 6 keeps the code.
    QCOMPARE(QByteArray(target.users->users[7].userCode, 13), QByteArray(13, '\0'));
    QCOMPARE(QByteArray(target.users->users[6].userCode, 13), code7.toLatin1());
    if (marking)
        QCOMPARE(fromDeviceText(nullptr, target.marking->goods->code, 5), QStringLiteral("99999"));
    // Ten zeros become twelve on every model, which counts as no operator.
    QCOMPARE(fromDeviceText(nullptr, target.ofdInfo->ofdInn, 12), QStringLiteral("000000000000"));
    if (russia)
        QCOMPARE(fromDeviceText(nullptr, target.ofdInfo->taxSite, 256), DevOfdInfo::defaultTaxSite());
}

void TestConfigPasses::issuesLeadToTheirField()
{
    const DeviceVersion model = version(64, 0, 203);
    const QByteArray image = deviceImage(model, [](DeviceParams& p) {
        p.config->paymentKinds = 0;
        toDeviceText(nullptr, QString::fromLatin1(BadEan13), p.users->users[4].userCode, 13);
    });
    PageSet set(model);
    // The tabs are shown so that switching the current tab and selecting a table cell take effect.
    set.tabs->show();
    DeviceParams params(model);
    params.load(image, OrganisationTexts());
    set.load(&params);
    set.validate();
    QListWidget* list = set.issueList->list;
    int userIssue = -1, paymentIssue = -1;
    for (int i = 0; i < list->count(); ++i) {
        // Item text holds the message without the level, so the issues are found by their opening
        // words.
        if (list->item(i)->text().startsWith(QString::fromUtf8("Штрихкод")))
            userIssue = i;
        if (list->item(i)->text().startsWith(QString::fromUtf8("Не задан")))
            paymentIssue = i;
    }
    QVERIFY(userIssue >= 0 && paymentIssue >= 0);

    auto* users = set.page<UserTab53>();
    // Showing an issue switches to its page and selects its cell: row 4, column Code of the users
    // table.
    static_cast<IssueItem*>(list->item(userIssue))->show();
    QCOMPARE(set.tabs->currentWidget(), users);
    QCOMPARE(users->view->currentIndex().row(), 4);
    QCOMPARE(users->view->currentIndex().column(), int(UserTableModel53::Code));

    // The payment issue leads to the configuration page.
    static_cast<IssueItem*>(list->item(paymentIssue))->show();
    QCOMPARE(set.tabs->currentWidget(), set.page<ConfigTab53>());
}

void TestConfigPasses::unreadableImageChangesNothing_data()
{
    QTest::addColumn<DeviceVersion>("pages");
    QTest::addColumn<DeviceVersion>("image");
    QTest::addColumn<QString>("text");
    // version(minor, country) uses build 120, which appears in the expected "3.66.120" texts.
    QTest::newRow("older than known") << version(53, 0, 0) << version(53, 0, 0)
                                      << QString::fromUtf8("Формат конфигурации ПО ККТ 3.53.0 не поддерживается");
    QTest::newRow("newer than known") << version(66, 0) << version(66, 0)
                                      << QString::fromUtf8("Формат конфигурации ПО ККТ 3.66.120 не поддерживается");
    // The same minor from another country also counts as unreadable.
    QTest::newRow("other country") << version(64, 0) << version(64, 1)
                                   << QString::fromUtf8("Конфигурация ПО ККТ 3.64.120 Kz не соответствует");
    QTest::newRow("other minor") << version(65, 0) << version(64, 0)
                                 << QString::fromUtf8("Конфигурация ПО ККТ 3.64.120 не соответствует");
}

void TestConfigPasses::unreadableImageChangesNothing()
{
    QFETCH(DeviceVersion, pages);
    QFETCH(DeviceVersion, image);
    QFETCH(QString, text);
    PageSet set(pages);
    // What the pages show before: a readable image of their own model.
    DeviceParams own(pages.minor >= 54 && pages.minor <= 65 ? pages : version(60, 0));
    if (set.pages.first()->canRead(&own))
        set.load(&own);
    auto* users = set.page<UserTab53>();
    // Row count and price limit are remembered to prove that the foreign load changed neither.
    const int rows = users->model->rowCount();
    const QString limit = set.page<ConfigTab53>()->tradeRulesBox->maxPriceEdit->text();

    const QByteArray bytes = deviceImage(image, varied);
    DeviceParams foreign(image);
    foreign.load(bytes, OrganisationTexts());
    // The queued answer closes the warning box the load raises, so the test does not block.
    MessageBox::answerNext(QMessageBox::Ok);
    set.load(&foreign);
    // One box for the whole pass, whatever the number of pages.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QVERIFY2(MessageBox::lastShown().text.startsWith(text), qPrintable(MessageBox::lastShown().text));
    QCOMPARE(users->model->rowCount(), rows);
    QCOMPARE(set.page<ConfigTab53>()->tradeRulesBox->maxPriceEdit->text(), limit);
    // No page may accept the foreign image.
    for (DeviceWidget* p : set.pages)
        QVERIFY(!p->canRead(&foreign));

    // Nor is anything written into such a set.
    DeviceParams target(image);
    target.load(bytes, OrganisationTexts());
    MessageBox::answerNext(QMessageBox::Ok);
    set.store(&target);
    // The store raises a second box, and the saved bytes must equal a plain resave, meaning
    // nothing was written.
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(saved(target, bytes), resaved(image, bytes));
}

VELMORA_TEST_GUI_MAIN(TestConfigPasses)
#include "tst_configpasses.moc"
