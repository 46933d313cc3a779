// The receipt design, organisation, registration data and OFD pages as the user works with
// them.
#include "common/checks.h"
#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "config/crptwidget.h"
#include "config/designtab.h"
#include "config/ofdregwidget.h"
#include "config/ofdtab53.h"
#include "config/orgnumberswidget.h"
#include "config/orgtab53.h"
#include "config/registrationtab53.h"
#include "configtest.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

using namespace configtest;

namespace {

QStringList issueTexts(IssueWidget& issues)
{
    // Each item becomes "level text", the form the expected lists use.
    QStringList out;
    for (int i = 0; i < issues.list->count(); ++i)
        out.append(QStringLiteral("%1 %2")
                       .arg(static_cast<IssueItem*>(issues.list->item(i))->level)
                       .arg(issues.list->item(i)->text()));
    return out;
}

// A page of one model with a parameter set of the same model.
template <class Page>
struct Fixture {
    // The page is built for the same minor, build and country as the parameters, so load and store
    // match.
    explicit Fixture(int minor, int country = 0, int build = 120)
        : v(version(minor, country, build)), params(v), page(3, minor, build, country, 0)
    {
    }
    QStringList validate(const ValidationContext& ctx = ValidationContext())
    {
        // The list is cleared first, so each call returns only this pass's issues.
        issues.list->clear();
        page.validate(&issues, ctx);
        return issueTexts(issues);
    }
    DeviceVersion v;
    DeviceParams params;
    Page page;
    IssueWidget issues;
};

QString text(const BomTextConv* conv, const char* field, int size)
{
    return fromDeviceText(conv, field, size);
}

// A registration number that belongs to serial and INN.
QString regNumberFor(const QString& serial, const QString& inn)
{
    // A fixed ten-digit start is followed by the INN padded to 12 and the serial padded to 20, for
    // 42 bytes in all; serial "0000000001", for example, pads to 19 zeros and a 1.
    const QByteArray first = "0000123456";
    const QByteArray data = first + inn.toLatin1().rightJustified(12, '0') + serial.toLatin1().rightJustified(20, '0');
    const quint16 crc = crc16Ccitt(reinterpret_cast<const uchar*>(data.constData()), quint64(data.size()));
    // The CRC is written as six zero-padded decimal digits after the start, giving 16 characters.
    return QString::fromLatin1(first) + QStringLiteral("%1").arg(crc, 6, 10, QLatin1Char('0'));
}

} // namespace

class TestConfigRequisites : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void designLines();
    void designFullLinesCutToField();
    void designQrByModel();
    void designQrSizeClamped_data();
    void designQrSizeClamped();

    void orgLabelByCountry();
    void orgValidate_data();
    void orgValidate();
    void orgContextAndControlCharacters();
    void orgBands();

    void registrationByCountry();
    void registrationValidate_data();
    void registrationValidate();
    void registrationButtons();

    void ofdContext_data();
    void ofdContext();
    void ofdValidate_data();
    void ofdValidate();
    void ofdRepairTenZeros();
    void ofdKazakhForm();
    void ofdBoxesByModel_data();
    void ofdBoxesByModel();
    void ofdTextsAndClamps();
};

void TestConfigRequisites::init()
{
    MessageBox::clear();
}

void TestConfigRequisites::designLines()
{
    Fixture<DesignTab> f(64);
    DevDesign& d = *f.params.design;
    const QString longLine = QStringLiteral("12345678901234567890ABCD");
    // The header is zeroed and eight lines written raw, more than the page shows.
    std::memset(d.header, 0, sizeof d.header);
    const QByteArray eight = "1\n2\n3\n4\n5\n6\n7\n8";
    std::memcpy(d.header, eight.constData(), size_t(eight.size()));
    toDeviceText(d.conv, longLine + QStringLiteral("\n\nEnd"), d.footer, sizeof d.footer);
    f.page.load(&f.params);
    // Six lines shown; a line longer than 22 characters shows its first 22.
    QCOMPARE(f.page.headerWidget->lines(), QStringList({"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(f.page.footerWidget->lines(),
             QStringList({longLine.left(22), QString(), QStringLiteral("End"), QString(), QString(), QString()}));
    f.page.store(&f.params);
    QCOMPARE(text(d.conv, d.header, 132), QStringLiteral("1\n2\n3\n4\n5\n6"));
    // The footer's first line is cut to 22 characters, the empty line between filled ones stays,
    // and the empty trailing lines are not stored.
    QCOMPARE(text(d.conv, d.footer, 132), longLine.left(22) + QStringLiteral("\n\nEnd"));

    // Empty trailing lines are not stored; those between filled ones stay.
    f.page.headerWidget->setLines({QStringLiteral("Only")});
    f.page.footerWidget->setLines({QString(), QStringLiteral("Second"), QString()});
    f.page.store(&f.params);
    // A single line is followed by a zero byte.
    QCOMPARE(QByteArray(d.header, 5), QByteArray("Only\0", 5));
    // A leading empty line is kept, the trailing one dropped.
    QCOMPARE(text(d.conv, d.footer, 132), QStringLiteral("\nSecond"));
}

void TestConfigRequisites::designFullLinesCutToField()
{
    Fixture<DesignTab> f(64);
    QStringList full;
    // Six lines of 22 characters, 'a' to 'f'.
    for (int i = 0; i < 6; ++i)
        full.append(QString(22, QLatin1Char('a' + i)));
    f.page.headerWidget->setLines(full);
    f.page.store(&f.params);
    // 6 x 22 characters and five line feeds are 137 bytes: the last five are not stored.
    const QString stored = text(nullptr, f.params.design->header, 132);
    QCOMPARE(stored.size(), 132);
    QCOMPARE(stored, full.join('\n').left(132));
    // The sixth line keeps 132 - (5 × 22 + 5) = 17 characters.
    QCOMPARE(stored.section('\n', 5), QString(17, QLatin1Char('f')));
}

void TestConfigRequisites::designQrByModel()
{
    // Without the receipt QR code: no controls, and a store clears text, flag and size.
    Fixture<DesignTab> old(59);
    QVERIFY(!old.page.qrGroup);
    DevDesign& d = *old.params.design;
    d.setQrText(QStringLiteral("keep?"));
    d.qrFlags = 0x83;
    d.qrSize = 5;
    old.page.store(&old.params);
    QCOMPARE(d.qrText(), QString());
    // Of 0x83 only bit 0 is cleared, giving 0x82; text and size are cleared too.
    QCOMPARE(int(d.qrFlags), 0x82);
    QCOMPARE(int(d.qrSize), 0);
    QVERIFY(old.validate().isEmpty());

    // With it: text, print flag (the other bits of the byte stay) and size.
    Fixture<DesignTab> f(60, 1);
    QVERIFY(f.page.qrGroup);
    QCOMPARE(f.page.qrSizeSpin->minimum(), 1);
    QCOMPARE(f.page.qrSizeSpin->maximum(), 9);
    DevDesign& q = *f.params.design;
    q.setQrText(QStringLiteral("https://example.kz/r"));
    // Bit 0 set loads the print check checked.
    q.qrFlags = 0x41;
    q.qrSize = 7;
    f.page.load(&f.params);
    QVERIFY(f.page.qrPrintCheck->isChecked());
    QCOMPARE(f.page.qrTextEdit->text(), QStringLiteral("https://example.kz/r"));
    QCOMPARE(f.page.qrSizeSpin->value(), 7);
    f.page.qrPrintCheck->setChecked(false);
    f.page.qrTextEdit->setText(QString(300, QLatin1Char('q')));
    f.page.store(&f.params);
    // Unchecking clears only bit 0: 0x41 becomes 0x40.
    QCOMPARE(int(q.qrFlags), 0x40);
    // Of the 300 typed characters, 240 are kept.
    QCOMPARE(q.qrText(), QString(240, QLatin1Char('q')));
    QVERIFY(f.validate().isEmpty());
}

void TestConfigRequisites::designQrSizeClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("10") << 10 << 9;
    // A fresh block's size lies outside the range and is shown as 9.
    QTest::newRow("fresh block") << int(DevDesign(nullptr).qrSize) << 9;
}

void TestConfigRequisites::designQrSizeClamped()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    Fixture<DesignTab> f(65);
    f.params.design->qrSize = quint8(stored);
    f.page.load(&f.params);
    QCOMPARE(f.page.qrSizeSpin->value(), shown);
    // The store writes back the clamped value, so an out-of-range size is repaired.
    f.page.store(&f.params);
    QCOMPARE(int(f.params.design->qrSize), shown);
}

void TestConfigRequisites::orgLabelByCountry()
{
    Fixture<OrgTab53> ru(64);
    ru.page.show();
    QCOMPARE(ru.page.numbersWidget->innLabel->text(), QString::fromUtf8("ИНН организации:"));
    // Russian models hide the activity code field and its label.
    QVERIFY(!ru.page.numbersWidget->okvedEdit->isVisible());
    QVERIFY(!ru.page.numbersWidget->okvedLabel->isVisible());

    Fixture<OrgTab53> kz(60, 1);
    kz.page.show();
    kz.page.load(&kz.params);
    QCOMPARE(kz.page.numbersWidget->innLabel->text(), QString::fromUtf8("ИИН/БИН организации:"));
    QVERIFY(kz.page.numbersWidget->okvedEdit->isVisible());
    // Both Kazakh numbers take at most 12 characters.
    QCOMPARE(kz.page.numbersWidget->innEdit->maxLength(), 12);
    QCOMPARE(kz.page.numbersWidget->okvedEdit->maxLength(), 12);

    // A Kazakh block without the field: a code typed into the shown field is not written.
    Fixture<OrgTab53> kz55(55, 1);
    kz55.page.show();
    // Model 55 Kz shows the field too, though its block cannot hold it.
    QVERIFY(kz55.page.numbersWidget->okvedEdit->isVisible());
    kz55.page.numbersWidget->okvedEdit->setText(QStringLiteral("62.01"));
    kz55.page.store(&kz55.params);
    // An image filled with 0x5A shows each byte the save leaves alone.
    QByteArray image(8192, char(0x5A));
    kz55.params.save(image);
    // The activity code bytes (offset 78, 48 bytes) keep the fill, so the typed code was not
    // written.
    QCOMPARE(image.mid(DevOrgInfo::Offset + 78, 48), QByteArray(48, char(0x5A)));
}

void TestConfigRequisites::orgValidate_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("ofdSet");
    QTest::addColumn<QStringList>("expected");
    const QString good = QString::fromLatin1(GoodInnRu10);
    QTest::newRow("complete") << 0 << good << "Shop"
                              << "" << false << QStringList();
    QTest::newRow("no INN") << 0 << ""
                            << "Shop"
                            << "" << false << QStringList{QString::fromUtf8("3 ИНН организации не задан")};
    QTest::newRow("no IIN/BIN") << 1 << ""
                                << "Shop"
                                << "" << false << QStringList{QString::fromUtf8("3 ИИН/БИН организации не задан")};
    // Ten digits with a wrong check digit.
    QTest::newRow("wrong check digit") << 0 << "7707083894"
                                       << "Shop"
                                       << "" << false
                                       << QStringList{QString::fromUtf8(
                                              "3 ИНН организации содержит некорректное значение: 7707083894")};
    QTest::newRow("Russian INN in Kazakhstan")
        << 1 << good << "Shop"
        << "" << false
        << QStringList{QString::fromUtf8("3 ИИН/БИН организации содержит некорректное значение: %1").arg(good)};
    // Blanks count as a name, so no issue.
    QTest::newRow("blank name is a name") << 0 << good << "   "
                                          << "" << false << QStringList();
    QTest::newRow("no name") << 0 << good << ""
                             << "" << false << QStringList{QString::fromUtf8("2 Наименование организации не задано")};
    // With an OFD INN set, a missing e-mail is reported at level 2.
    QTest::newRow("OFD set, no e-mail") << 0 << good << "Shop"
                                        << "" << true
                                        << QStringList{QString::fromUtf8("2 Адрес электронной почты не задан")};
    QTest::newRow("OFD set, e-mail") << 0 << good << "Shop"
                                     << "a@b.ru" << true << QStringList();
}

void TestConfigRequisites::orgValidate()
{
    QFETCH(int, country);
    QFETCH(QString, inn);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, ofdSet);
    QFETCH(QStringList, expected);
    // The page is built without parameters, since validate reads only its controls; address and
    // place are filled so only the row's own field is reported.
    OrgTab53 page(3, 64, 203, country, 0);
    IssueWidget issues;
    page.numbersWidget->innEdit->setText(inn);
    page.nameEdit->setText(name);
    page.addressEdit->setText(QStringLiteral("Addr"));
    page.placeEdit->setText(QStringLiteral("Place"));
    page.emailEdit->setText(email);
    ValidationContext ctx;
    ctx.ofdInnPresent = ofdSet;
    page.validate(&issues, ctx);
    QCOMPARE(issueTexts(issues), expected);
}

void TestConfigRequisites::orgContextAndControlCharacters()
{
    Fixture<OrgTab53> f(64);
    ValidationContext ctx;
    f.page.fillContext(ctx);
    // An empty INN edit gives an empty context INN.
    QCOMPARE(ctx.orgInn, QString());
    f.page.numbersWidget->innEdit->setText(QStringLiteral(" 77070838"));
    f.page.fillContext(ctx);
    // The context takes the text as typed, leading blank included, while store trims it (see the
    // INN check below).
    QCOMPARE(ctx.orgInn, QStringLiteral(" 77070838"));

    // A line feed pasted into the address is stored as a blank; the e-mail is trimmed.
    f.page.addressEdit->setText(QStringLiteral("Tver\nLesnaya\t1"));
    f.page.emailEdit->setText(QStringLiteral("  x@y.ru "));
    f.page.store(&f.params);
    const DevOrgInfo& o = *f.params.orgInfo;
    QCOMPARE(text(o.conv, o.installAddress, 240), QStringLiteral("Tver Lesnaya 1"));
    QCOMPARE(text(o.conv, o.orgEmail, 64), QStringLiteral("x@y.ru"));
    QCOMPARE(text(o.conv, o.orgInn, 12), QStringLiteral("77070838"));

    // Long texts keep the field's width; the device keeps no terminator then.
    f.page.nameEdit->setText(QString(300, QChar(0x0416)));
    QCOMPARE(f.page.nameEdit->text().size(), 240);
    f.page.store(&f.params);
    // A name that fills all 240 characters is stored and read back whole.
    QCOMPARE(text(o.conv, o.orgName, 240), QString(240, QChar(0x0416)));
}

void TestConfigRequisites::orgBands()
{
    using Bands = QList<QPair<int, int>>;
    QCOMPARE(OrgTab53::bands(0), Bands());
    // Each band is a (start, 24) pair, however much of it is filled: one character gives {0, 24}.
    QCOMPARE(OrgTab53::bands(1), Bands({{0, 24}}));
    QCOMPARE(OrgTab53::bands(24), Bands({{0, 24}}));
    // The 25th character starts the second, grey band.
    QCOMPARE(OrgTab53::bands(25), Bands({{0, 24}, {24, 24}}));
    // 240 characters make 240 / 24 = 10 bands.
    QCOMPARE(OrgTab53::bands(240).size(), 10);

    // Typing marks the bands; the text stays what was typed.
    Fixture<OrgTab53> f(64);
    f.page.show();
    // Typing through the keyboard fires the band marking; the text must not change.
    QTest::keyClicks(f.page.nameEdit, QString(25, QLatin1Char('n')));
    QCOMPARE(f.page.nameEdit->text(), QString(25, QLatin1Char('n')));
    f.page.nameEdit->clear();
    QCOMPARE(f.page.nameEdit->text(), QString());
}

void TestConfigRequisites::registrationByCountry()
{
    // Built as a Kazakh page, yet before the first load it shows the Russian captions and both
    // buttons.
    RegistrationTab53 fresh(3, 60, 90, 1, 0);
    // Until the first load the Russian captions and both buttons.
    QCOMPARE(fresh.fdSerialCaption->text(), QString::fromUtf8("Номер ФН:"));
    QVERIFY(!fresh.registerButton->isHidden());
    QCOMPARE(fresh.registerButton->text(), QString::fromUtf8(" Регистрация/перерегистрация ККТ "));
    QCOMPARE(fresh.expertButton->text(), QString::fromUtf8(" Экспертный режим "));
    QVERIFY(!fresh.registerButton->icon().isNull());
    QVERIFY(!fresh.expertButton->icon().isNull());

    DeviceParams kz(version(60, 1, 90));
    RegistrationData reg;
    reg.regNumber = QStringLiteral("KZ-REG");
    reg.fdSerial = QStringLiteral("ID-1");
    // A serial with markup checks that the label shows it as plain text.
    kz.setRegistration(QStringLiteral("<b>0001</b>"), reg);
    fresh.load(&kz);
    QCOMPARE(fresh.fdSerialCaption->text(), QString::fromUtf8("Идентификационный номер:"));
    // Loading a Kazakh set hides the register button and keeps the expert one.
    QVERIFY(fresh.registerButton->isHidden());
    QVERIFY(!fresh.expertButton->isHidden());
    QCOMPARE(fresh.serialLabel->text(), QStringLiteral("<b>0001</b>"));
    QCOMPARE(fresh.serialLabel->textFormat(), Qt::PlainText);
    QCOMPARE(fresh.regNumberLabel->text(), QStringLiteral("KZ-REG"));
    QCOMPARE(fresh.fdSerialLabel->text(), QStringLiteral("ID-1"));

    // A store changes nothing.
    QByteArray before;
    kz.save(before);
    // Storing the registration page must leave the saved bytes unchanged.
    fresh.store(&kz);
    QByteArray after;
    kz.save(after);
    QCOMPARE(after, before);
}

void TestConfigRequisites::registrationValidate_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("regNumber");
    QTest::addColumn<QString>("fdSerial");
    QTest::addColumn<QString>("orgInn");
    QTest::addColumn<QStringList>("expected");
    const QString serial = QStringLiteral("0000000001");
    const QString inn = QString::fromLatin1(GoodInnRu10);
    const QString good = regNumberFor(serial, inn);
    const QString wrong = QString::fromUtf8("2 Регистрационный номер содержит некорректное значение");
    const QString fd = QStringLiteral("9999078900001234");
    QTest::newRow("registered") << 0 << serial << good << fd << inn << QStringList();
    QTest::newRow("unregistered") << 0 << serial << ""
                                  << "" << inn << QStringList();
    QTest::newRow("no serial") << 0 << "" << good << fd << inn
                               << QStringList{QString::fromUtf8("2 Заводской номер не установлен")};
    QTest::newRow("no registration number")
        << 0 << serial << "" << fd << inn << QStringList{QString::fromUtf8("1 Регистрационный номер не установлен")};
    QTest::newRow("no drive number") << 0 << serial << good << "" << inn
                                     << QStringList{QString::fromUtf8("1 Номер ФН не установлен")};
    QTest::newRow("another INN") << 0 << serial << good << fd << QString::fromLatin1(GoodInnRu12) << QStringList{wrong};
    QTest::newRow("another serial") << 0 << QStringLiteral("0000000002") << good << fd << inn << QStringList{wrong};
    // Without an organisation INN the number is not checked, so a wrong serial passes.
    QTest::newRow("no INN, no check") << 0 << QStringLiteral("0000000002") << good << fd << "" << QStringList();
    // Kazakh models do not check the number.
    QTest::newRow("Kazakhstan, no check") << 1 << QStringLiteral("0000000002") << good << fd << inn << QStringList();
}

void TestConfigRequisites::registrationValidate()
{
    QFETCH(int, country);
    QFETCH(QString, serial);
    QFETCH(QString, regNumber);
    QFETCH(QString, fdSerial);
    QFETCH(QString, orgInn);
    QFETCH(QStringList, expected);
    Fixture<RegistrationTab53> f(64, country, 203);
    RegistrationData reg;
    reg.regNumber = regNumber;
    reg.fdSerial = fdSerial;
    f.params.setRegistration(serial, reg);
    f.page.load(&f.params);
    ValidationContext ctx;
    // The organisation INN is set in the context directly, as the organisation page would fill it.
    ctx.orgInn = orgInn;
    QCOMPARE(f.validate(ctx), expected);
}

void TestConfigRequisites::registrationButtons()
{
    RegistrationTab53 page(3, 64, 203, 0, 0);
    QSignalSpy reg(&page, &RegistrationTab53::registerDevice);
    QSignalSpy edit(&page, &RegistrationTab53::editRegistration);
    // The register button emits registerDevice and the expert button emits editRegistration, each
    // only once per click.
    page.registerButton->click();
    QCOMPARE(reg.count(), 1);
    QCOMPARE(edit.count(), 0);
    page.expertButton->click();
    QCOMPARE(edit.count(), 1);
    // Fixed button width and icon size.
    QCOMPARE(page.registerButton->width(), 256);
    QCOMPARE(page.registerButton->iconSize(), QSize(40, 40));
}

void TestConfigRequisites::ofdContext_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<bool>("present");
    QTest::newRow("good") << 0 << QString::fromLatin1(GoodInnRu10) << true;
    QTest::newRow("empty") << 0 << "" << false;
    // Ten or twelve zeros and a wrong check digit all count as no operator.
    QTest::newRow("ten zeros") << 0 << "0000000000" << false;
    QTest::newRow("twelve zeros") << 0 << "000000000000" << false;
    QTest::newRow("wrong check digit") << 0 << "7707083894" << false;
    QTest::newRow("Kazakh check") << 1 << QString::fromLatin1(GoodIinKz) << true;
    QTest::newRow("Russian INN in Kazakhstan") << 1 << QString::fromLatin1(GoodInnRu10) << false;
}

void TestConfigRequisites::ofdContext()
{
    QFETCH(int, country);
    QFETCH(QString, inn);
    QFETCH(bool, present);
    // Kazakh rows use minor 60, Russian ones 64.
    Fixture<OfdTab53> f(country == 1 ? 60 : 64, country, 203);
    f.page.load(&f.params);
    f.page.regWidget->innEdit->setText(inn);
    ValidationContext ctx;
    // The flag starts opposite to the expected value, so fillContext must set it either way.
    ctx.ofdInnPresent = !present;
    f.page.fillContext(ctx);
    QCOMPARE(ctx.ofdInnPresent, present);
}

void TestConfigRequisites::ofdValidate_data()
{
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QStringList>("expected");
    const QString wrong = QString::fromUtf8("3 ИНН ОФД содержит некорректное значение: %1");
    QTest::newRow("good") << QString::fromLatin1(GoodInnRu10) << QStringList();
    QTest::newRow("empty") << "" << QStringList{QString::fromUtf8("2 ИНН ОФД не задан")};
    // Ten zeros are an error, while twelve zeros mean no operator and raise no issue.
    QTest::newRow("ten zeros") << "0000000000" << QStringList{wrong.arg("0000000000")};
    QTest::newRow("twelve zeros") << "000000000000" << QStringList();
    QTest::newRow("wrong check digit") << "7707083894" << QStringList{wrong.arg("7707083894")};
    // The letter O in place of a zero.
    QTest::newRow("letters") << "77O7083893" << QStringList{wrong.arg("77O7083893")};
}

void TestConfigRequisites::ofdValidate()
{
    QFETCH(QString, inn);
    QFETCH(QStringList, expected);
    Fixture<OfdTab53> f(64, 0, 203);
    f.page.load(&f.params);
    f.page.ofdAddressEdit->setText(QStringLiteral("ofd.example.ru"));
    f.page.ofdPortSpin->setValue(7777);
    f.page.regWidget->nameEdit->setText(QStringLiteral("Operator"));
    f.page.regWidget->checkSiteEdit->setText(QStringLiteral("check.example.ru"));
    f.page.regWidget->innEdit->setText(inn);
    ValidationContext ctx;
    // The context is filled from the same page before validating, as the window does.
    f.page.fillContext(ctx);
    QCOMPARE(f.validate(ctx), expected);

    // Every other field missing: information issues only, in their order.
    f.page.ofdAddressEdit->clear();
    // A port of 0 counts as not set.
    f.page.ofdPortSpin->setValue(0);
    f.page.regWidget->nameEdit->clear();
    f.page.regWidget->checkSiteEdit->clear();
    f.page.regWidget->taxSiteEdit->clear();
    expected += QStringList{
        QString::fromUtf8("1 Адрес подключения к ОФД не задан"), QString::fromUtf8("1 Порт подключения к ОФД не задан"),
        QString::fromUtf8("1 Адрес проверки чеков не задан"), QString::fromUtf8("1 Адрес сайта ФНС не задан"),
        QString::fromUtf8("1 Наименование ОФД не задано")};
    QCOMPARE(f.validate(ctx), expected);
}

void TestConfigRequisites::ofdRepairTenZeros()
{
    Fixture<OfdTab53> f(64, 0, 203);
    f.page.load(&f.params);
    f.page.regWidget->innEdit->setText(QStringLiteral("0000000000"));
    f.page.regWidget->taxSiteEdit->clear();
    ValidationContext ctx;
    f.page.fillContext(ctx);
    // Repair turns ten zeros into twelve and fills the empty tax site with the default.
    f.page.repair(ctx);
    QCOMPARE(f.page.regWidget->innEdit->text(), QStringLiteral("000000000000"));
    QCOMPARE(f.page.regWidget->taxSiteEdit->text(), DevOfdInfo::defaultTaxSite());
    ValidationContext after;
    f.page.fillContext(after);
    QVERIFY(!after.ofdInnPresent);
    // After repair the INN means no operator and raises no INN issue.
    QVERIFY(!f.validate(after).join('|').contains(QString::fromUtf8("ИНН ОФД")));
    // Other texts are left alone.
    f.page.regWidget->innEdit->setText(QStringLiteral("00000000000"));
    f.page.repair(after);
    QCOMPARE(f.page.regWidget->innEdit->text(), QStringLiteral("00000000000"));
}

void TestConfigRequisites::ofdKazakhForm()
{
    Fixture<OfdTab53> f(60, 1, 90);
    f.page.load(&f.params);
    auto* form = f.page.regWidget->group->findChild<QFormLayout*>();
    // The Kazakh registration group has a single row, the OFD name.
    QCOMPARE(form->rowCount(), 1);
    QCOMPARE(qobject_cast<QLabel*>(form->itemAt(0, QFormLayout::LabelRole)->widget())->text(),
             QString::fromUtf8("Наименование ОФД:"));
    QVERIFY(f.page.regWidget->innEdit->isHidden());
    // Only address, port and name are checked; the hidden INN still decides the context.
    QCOMPARE(f.validate(), QStringList({QString::fromUtf8("1 Адрес подключения к ОФД не задан"),
                                        QString::fromUtf8("1 Порт подключения к ОФД не задан"),
                                        QString::fromUtf8("1 Наименование ОФД не задано")}));
    // An IIN in the parameters, reloaded, counts as present and is stored unchanged though its
    // edit is hidden.
    toDeviceText(nullptr, QString::fromLatin1(GoodIinKz), f.params.ofdInfo->ofdInn, 12);
    f.page.load(&f.params);
    ValidationContext ctx;
    f.page.fillContext(ctx);
    QVERIFY(ctx.ofdInnPresent);
    f.page.store(&f.params);
    QCOMPARE(text(nullptr, f.params.ofdInfo->ofdInn, 12), QString::fromLatin1(GoodIinKz));

    Fixture<OfdTab53> ru(64, 0, 203);
    // The Russian form has four rows.
    QCOMPARE(ru.page.regWidget->group->findChild<QFormLayout*>()->rowCount(), 4);
    // A fresh page starts with the tax service's site; load rebuilds the edits.
    QCOMPARE(ru.page.regWidget->taxSiteEdit->text(), DevOfdInfo::defaultTaxSite());
}

void TestConfigRequisites::ofdBoxesByModel_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("country");
    QTest::addColumn<bool>("oism");
    QTest::newRow("63") << 63 << 0 << false;
    QTest::newRow("64") << 64 << 0 << true;
    QTest::newRow("65") << 65 << 0 << true;
    QTest::newRow("65 Kz") << 65 << 1 << false;
}

void TestConfigRequisites::ofdBoxesByModel()
{
    QFETCH(int, minor);
    QFETCH(int, country);
    QFETCH(bool, oism);
    Fixture<OfdTab53> f(minor, country, 203);
    // The OISM box and its two buttons exist only on Russian models from minor 64.
    QCOMPARE(f.page.crptWidget != nullptr, oism);
    QCOMPARE(f.page.oismButton != nullptr, oism);
    QCOMPARE(f.page.okpButton != nullptr, oism);
    QCOMPARE(f.page.ofdButton->text(), QString::fromUtf8("Справочник ОФД"));
    if (oism) {
        // Server lengths 31 and 64, and the OISM timer kept between 3 and 60.
        QCOMPARE(f.page.crptWidget->oismServerEdit->maxLength(), 31);
        QCOMPARE(f.page.crptWidget->okpServerEdit->maxLength(), 64);
        QCOMPARE(f.page.crptWidget->oismTimerSpin->minimum(), 3);
        QCOMPARE(f.page.crptWidget->oismTimerSpin->maximum(), 60);
    }
}

void TestConfigRequisites::ofdTextsAndClamps()
{
    Fixture<OfdTab53> f(64, 0, 203);
    DevOfdInfo& o = *f.params.ofdInfo;
    // Out-of-range timers load clamped to the spin ranges (0 shows as 3, 5000 as 3600) and are
    // stored clamped.
    o.ofdTimer = 0;
    o.fnTimer = 5000;
    // A 256-character name fills the field with no terminator; it must survive load, store, save
    // and load.
    const QString name256 = QString(256, QLatin1Char('N'));
    toDeviceText(o.conv, name256, o.ofdName, sizeof o.ofdName);
    f.page.load(&f.params);
    QCOMPARE(f.page.ofdTimerSpin->value(), 3);
    QCOMPARE(f.page.fnTimerSpin->value(), 3600);
    QCOMPARE(f.page.regWidget->nameEdit->text(), name256);
    // Outer blanks, tab included, are trimmed on store.
    f.page.ofdAddressEdit->setText(QStringLiteral("  ofd.example.ru\t"));
    f.page.regWidget->checkSiteEdit->setText(QStringLiteral(" c.ru "));
    f.page.crptWidget->okpServerEdit->setText(QStringLiteral(" okp.ru "));
    f.page.store(&f.params);
    QCOMPARE(int(o.ofdTimer), 3);
    QCOMPARE(int(o.fnTimer), 3600);
    // All 256 bytes are compared raw, since there is no room for a terminator.
    QCOMPARE(QByteArray(o.ofdName, 256), name256.toLatin1());
    QCOMPARE(text(nullptr, o.ofdHost, 64), QStringLiteral("ofd.example.ru"));
    QCOMPARE(text(nullptr, o.checkSite, 256), QStringLiteral("c.ru"));
    QCOMPARE(text(nullptr, o.okpHost, 64), QStringLiteral("okp.ru"));
    QByteArray image;
    f.params.save(image);
    DeviceParams back(f.v);
    back.load(image, OrganisationTexts());
    QCOMPARE(text(nullptr, back.ofdInfo->ofdName, 256), name256);
}

VELMORA_TEST_GUI_MAIN(TestConfigRequisites)
#include "tst_configrequisites.moc"
