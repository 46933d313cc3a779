/*
 * Tests DeviceParams, which builds one block object per area of a device parameter image: config,
 * organisation, OFD, marking, design, positions, departments and users. Each block's class variant
 * is chosen from the version's minor number and country, and the blocks are loaded from and saved
 * into one byte image. fillAll makes every field non-zero so that a saved image shows which bytes
 * each block writes. The range helpers list those bytes independently, and the tests compare them
 * byte by byte. Further tests cover truncated images, seeding organisation texts into an empty
 * image, a packed config byte, defaults, and the position, user and design text helpers.
 */
#include "core/le.h"
#include "model/deviceparams.h"
#include "testenv.h"

#include <QtTest>

#include <cstring>
#include <typeinfo>

namespace {

// A half-open byte range: begin is owned, end is not.
struct Range {
    int begin;
    int end;
};

// Major is fixed at 3; only minor and country select layouts in these tests.
DeviceVersion version(int minor, int country)
{
    DeviceVersion v;
    v.major = 3;
    v.minor = minor;
    v.country = country;
    return v;
}

// typeid on *p reports the block's dynamic class, which the variant checks need. Stripping the
// leading digits removes the length prefix of the mangled name, and this works only for classes at
// global scope.
template <typename T>
QByteArray className(const T* p)
{
    // Mangled names end with the class name, e.g. "11DevConfig54".
    QByteArray n = typeid(*p).name();
    int i = 0;
    while (i < n.size() && n.at(i) >= '0' && n.at(i) <= '9')
        ++i;
    return n.mid(i);
}

void fill(char* field, int size)
{
    // Fills the whole field width with 'x' and adds no terminator, so every byte of a text field
    // counts as owned.
    memset(field, 'x', size_t(size));
}

// Every field of every block non-zero, so that a saved image shows exactly which bytes the
// blocks own.
void fillAll(DeviceParams& p)
{
    DevConfig& c = *p.config;
    // 0x5A in every byte of every width makes each owned byte non-zero whatever the byte order.
    c.headerWord = c.valueA = c.valueB = c.valueC = c.valueD = c.valueE = c.tradeFlags = 0x5A5A5A5A;
    c.measuredUnit = c.defaultDepartment = c.departmentCount = c.weightPrefix = c.printDensity = 0x5A;
    c.printerFlags = c.keyboardSensitivity = c.keySound = c.displayTimer = c.displayMode = 0x5A;
    c.defaultCashier = c.paymentKinds = c.tradeModes = c.optionA = c.optionB = c.optionC = c.optionD = 0x5A;
    c.optionE = c.markingFlags = 0x5A;
    // Small values that stay non-zero when packed into the shared byte that configPackedByte
    // examines.
    c.codeSize = 5;
    c.bufferedInput = 5;
    c.printMask = c.wordA = c.wordC = c.wordD = 0x5A5A;
    c.wordB = 0x5A5A;
    c.maxPrice = c.maxDeposit = c.maxQuantity = 0x5A5A5A5A5A5A5A5A;
    fill(c.countryCode, 2);
    fill(c.codeA, 7);
    fill(c.codeB, 7);
    fill(c.machineNumber, 21);

    DevOrgInfo& o = *p.orgInfo;
    fill(o.orgInn, 12);
    fill(o.orgEmail, 64);
    fill(o.orgName, 240);
    fill(o.installAddress, 240);
    fill(o.settlementPlace, 240);
    fill(o.activityCode, 48);

    // Overwrites each position entry in place, so the entries keep their current lengths.
    for (QByteArray& e : p.positions->entries)
        e.fill('x');
    for (DevDepartment& d : p.departments->departments) {
        d.deptNumber = d.vat = d.taxSystem = 0x5A;
        fill(d.deptName, 12);
    }
    for (DevUser& u : p.users->users) {
        fill(u.shortName, 14);
        fill(u.userCode, 13);
        fill(u.userInn, 12);
        fill(u.fullName, 64);
        fill(u.password, 6);
        u.rights = u.jobTitle = 0x5A;
        u.flags = 0x5A5A;
    }

    DevOfdInfo& f = *p.ofdInfo;
    fill(f.ofdHost, 64);
    fill(f.ofdInn, 12);
    fill(f.ofdName, 256);
    fill(f.checkSite, 256);
    fill(f.taxSite, 256);
    fill(f.okpHost, 64);
    fill(f.oismHost, 31);
    f.ofdPort = f.oismPort = f.ofdWord = f.okpPort = f.fnTimer = f.ofdTimer = f.oismTimer = 0x5A5A;

    DevDesign& d = *p.design;
    fill(d.header, 132);
    fill(d.footer, 132);
    fill(d.qrCodeText, 240);
    d.qrFlags = d.qrSize = 0x5A;

    DevGoods& g = *p.marking->goods;
    g.goodsNumber = g.extraWord = 0x5A5A;
    g.dept = g.attribute = g.attributeExt = g.unitCode = 0x5A;
    g.price = g.excise = 0x5A5A5A5A5A5A5A5A;
    g.excise64 = 0x5A5A5A5A;
    fill(g.code, 5);
    fill(g.goodsName, 84);
    fill(g.unit, 3);
    // The BCD barcode is set with memset, byte by byte, like the text fields.
    memset(g.barcodeBcd, 0x5A, 7);
}

// Adds base to both ends of each range, turning offsets within a block into image offsets.
QList<Range> shifted(int base, const QList<Range>& in)
{
    QList<Range> out;
    for (const Range& r : in)
        out.append({base + r.begin, base + r.end});
    return out;
}

// The bytes each block variant owns, written out from the record tables independently of
// the code under test.
QList<Range> configRanges(const QByteArray& cls)
{
    QList<Range> head;
    // The head of the config block differs by variant. DevConfig54 owns 0..8; the 56 variants
    // leave 10..14 unowned; DevConfig65 leaves only byte 12; the rest leave 12..14.
    if (cls == "DevConfig54")
        head = {{0, 8}};
    else if (cls == "DevConfig56" || cls == "DevConfig56Kz")
        head = {{0, 10}, {14, 16}};
    else if (cls == "DevConfig65")
        head = {{0, 12}, {13, 16}};
    else
        head = {{0, 12}, {14, 16}};
    // Bytes 52..60 and byte 81 belong to no variant.
    QList<Range> r = head + QList<Range>{{16, 52}, {60, 81}, {82, 93}};
    // The tail grows with the variant. DevConfig61 and DevConfig65 end at 149, which is the 149
    // bytes defaults() sees written.
    if (cls == "DevConfig54" || cls == "DevConfig56" || cls == "DevConfig60")
        r.append({93, 114});
    else if (cls == "DevConfig56Kz" || cls == "DevConfig60Kz")
        r.append({93, 100});
    else if (cls == "DevConfig61Kz")
        r += QList<Range>{{93, 101}, {128, 135}};
    else
        r += QList<Range>{{93, 101}, {128, 149}};
    return r;
}

QList<Range> orgRanges(const QByteArray& cls)
{
    // The organisation block starts at image offset 512; only the Kz variant adds 78..126, that
    // is, bytes 590..638 of the image.
    QList<Range> r = {{0, 12}, {13, 77}, {256, 496}, {512, 752}, {768, 1008}};
    if (cls == "DevOrgInfo56Kz")
        r.append({78, 126});
    return shifted(512, r);
}

QList<Range> ofdRanges(const QByteArray& cls)
{
    // The OFD block starts at 3840. The 56Kz variant does not own 512..1024, which is image bytes
    // 4352..4864, and the 64 variants add two more ranges.
    QList<Range> r = {{0, 64}, {65, 77}, {78, 84}, {256, 512}};
    if (cls != "DevOfdInfo56Kz")
        r.append({512, 1024});
    if (cls.startsWith("DevOfdInfo64"))
        r += QList<Range>{{84, 121}, {128, 194}};
    return shifted(3840, r);
}

QList<Range> tableRanges()
{
    QList<Range> r;
    // Sixteen 16-byte department records from 1536, each with byte 13 unowned, end exactly at
    // 1792.
    for (int i = 0; i < 16; ++i)
        r += shifted(1536 + 16 * i, {{0, 13}, {14, 16}});
    // Sixteen 118-byte user records from 1792 end at 3680. Bytes 14, 28, 41, 106 and 113 of each
    // record are unowned.
    for (int i = 0; i < 16; ++i)
        r += shifted(1792 + 118 * i, {{0, 14}, {15, 28}, {29, 41}, {42, 106}, {107, 113}, {114, 118}});
    return r;
}

} // namespace

class TestDeviceParams : public QObject
{
    Q_OBJECT

private slots:
    void variants_data();
    void variants();
    void readWriteKeepsUneditedBytes_data();
    void readWriteKeepsUneditedBytes();
    void shortImage();
    void emptyImageSeedsOrganisation();
    void configPackedByte();
    void defaults();
    void positionsAndUsers();
    void design();
};

void TestDeviceParams::variants_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("country");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("org");
    QTest::addColumn<QByteArray>("ofd");
    QTest::addColumn<QByteArray>("marking");
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<int>("positionsAt");
    QTest::addColumn<int>("size");

    struct Row {
        int minor, country;
        const char *config, *org, *ofd, *marking, *design;
        int positionsAt, size;
    };
    // Minor 53 and 66 fall back to the 54 layouts, which agrees with hasKnownLayouts being true
    // only for 54..65. Country 1 selects the Kz variants from minor 56 on. From minor 63 the
    // positions move to 5888, and the image grows to 6016, which is 5888 + 128.
    const Row rows[] = {
        {53, 0, "DevConfig54", "DevOrgInfo54", "DevOfdInfo54", "DevMarking54", "DevDesign", 128, 5252},
        {54, 0, "DevConfig54", "DevOrgInfo54", "DevOfdInfo54", "DevMarking54", "DevDesign", 128, 5252},
        {55, 1, "DevConfig54", "DevOrgInfo54", "DevOfdInfo54", "DevMarking54", "DevDesign", 128, 5252},
        {56, 0, "DevConfig56", "DevOrgInfo54", "DevOfdInfo54", "DevMarking56", "DevDesign", 128, 5504},
        {56, 1, "DevConfig56Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign", 128, 5252},
        {57, 0, "DevConfig56", "DevOrgInfo54", "DevOfdInfo54", "DevMarking57", "DevDesign", 128, 5504},
        {58, 2, "DevConfig56", "DevOrgInfo54", "DevOfdInfo54", "DevMarking57", "DevDesign", 128, 5504},
        {58, 1, "DevConfig56Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign", 128, 5252},
        {59, 0, "DevConfig56", "DevOrgInfo54", "DevOfdInfo54", "DevMarking59", "DevDesign", 128, 5504},
        {59, 1, "DevConfig56Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign", 128, 5252},
        {60, 0, "DevConfig60", "DevOrgInfo54", "DevOfdInfo54", "DevMarking59", "DevDesign60", 128, 5888},
        {62, 1, "DevConfig60Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign60", 128, 5888},
        {63, 0, "DevConfig61", "DevOrgInfo54", "DevOfdInfo54", "DevMarking59", "DevDesign60", 5888, 6016},
        {63, 1, "DevConfig61Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign60", 5888, 6016},
        {64, 0, "DevConfig61", "DevOrgInfo54", "DevOfdInfo64Ru", "DevMarking64", "DevDesign60", 5888, 6016},
        {64, 2, "DevConfig61", "DevOrgInfo54", "DevOfdInfo64", "DevMarking64", "DevDesign60", 5888, 6016},
        {64, 1, "DevConfig61Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign60", 5888, 6016},
        {65, 0, "DevConfig65", "DevOrgInfo54", "DevOfdInfo64Ru", "DevMarking64", "DevDesign60", 5888, 6016},
        {65, 7, "DevConfig65", "DevOrgInfo54", "DevOfdInfo64", "DevMarking64", "DevDesign60", 5888, 6016},
        {65, 1, "DevConfig61Kz", "DevOrgInfo56Kz", "DevOfdInfo56Kz", "DevMarking54", "DevDesign60", 5888, 6016},
        {66, 0, "DevConfig54", "DevOrgInfo54", "DevOfdInfo54", "DevMarking54", "DevDesign", 128, 5252},
        {66, 1, "DevConfig54", "DevOrgInfo54", "DevOfdInfo54", "DevMarking54", "DevDesign", 128, 5252},
    };
    // Rows are named "minor/country", for example "64/2", and readWriteKeepsUneditedBytes reuses
    // these rows.
    for (const Row& r : rows)
        QTest::addRow("%d/%d", r.minor, r.country)
            << r.minor << r.country << QByteArray(r.config) << QByteArray(r.org) << QByteArray(r.ofd)
            << QByteArray(r.marking) << QByteArray(r.design) << r.positionsAt << r.size;
}

void TestDeviceParams::variants()
{
    QFETCH(int, minor);
    QFETCH(int, country);
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, org);
    QFETCH(QByteArray, ofd);
    QFETCH(QByteArray, marking);
    QFETCH(QByteArray, design);
    QFETCH(int, positionsAt);
    QFETCH(int, size);

    DeviceParams p(version(minor, country));
    QCOMPARE(p.version.minor, minor);
    QCOMPARE(p.version.country, country);
    QCOMPARE(DeviceParams::hasKnownLayouts(minor), minor >= 54 && minor <= 65);
    QCOMPARE(className(p.config), config);
    QCOMPARE(className(p.orgInfo), org);
    QCOMPARE(className(p.ofdInfo), ofd);
    QCOMPARE(className(p.marking), marking);
    QCOMPARE(className(p.design), design);
    QCOMPARE(p.positions->offset(), positionsAt);

    fillAll(p);
    QByteArray image;
    p.save(image);
    // Saving into an empty array grows it to exactly the layout's size.
    QCOMPARE(image.size(), size);

    // Owned bytes are all non-zero; every other byte is zero.
    QVector<char> owned(size, 0);
    auto own = [&](const QList<Range>& ranges) {
        for (const Range& r : ranges)
            for (int i = r.begin; i < r.end; ++i)
                owned[i] = 1;
    };
    own(configRanges(config));
    own(orgRanges(org));
    own(ofdRanges(ofd));
    own(tableRanges());
    // The positions take 128 bytes at their offset. The design header takes 132 bytes at 4864, and
    // the footer 4864+256 to 4864+388.
    own({{positionsAt, positionsAt + 128}, {4864, 4864 + 132}, {4864 + 256, 4864 + 388}});
    // DevDesign60 also owns 5632..5634 and the 240-byte QR text at 5648..5888.
    if (design == "DevDesign60")
        own({{5632, 5634}, {5648, 5888}});
    // Every marking variant except DevMarking54 writes a 128-byte goods template at 5376, which is
    // why those images are 5504 bytes long.
    const bool hasTemplate = marking != "DevMarking54";
    for (int i = 0; i < size; ++i) {
        if (hasTemplate && i >= 5376 && i < 5504)
            continue; // the goods record has its own test
        if (owned[i])
            QVERIFY2(image.at(i) != 0, qPrintable(QString("byte %1 not written").arg(i)));
        else
            QVERIFY2(image.at(i) == 0, qPrintable(QString("byte %1 written").arg(i)));
    }
    if (hasTemplate)
        QCOMPARE(quint8(image.at(5376 + 127)), quint8(xorChecksum(image.constData() + 5376, 127)));
}

void TestDeviceParams::readWriteKeepsUneditedBytes_data()
{
    variants_data();
}

void TestDeviceParams::readWriteKeepsUneditedBytes()
{
    QFETCH(int, minor);
    QFETCH(int, country);
    QFETCH(int, size);

    // A device image: every owned byte set, foreign bytes in the gaps and after the end.
    DeviceParams source(version(minor, country));
    fillAll(source);
    QByteArray image;
    source.save(image);
    QByteArray device = image;
    // Every zero byte at an index divisible by 3 becomes 0xC3, and 300 bytes of 0x77 follow the
    // end, so bytes the blocks do not own are recognisable.
    for (int i = 0; i < device.size(); ++i)
        if (device.at(i) == 0 && i % 3 == 0)
            device[i] = char(0xC3);
    device.append(QByteArray(300, char(0x77)));

    DeviceParams p(version(minor, country));
    // Loads the doctored image, then saves it twice: over a copy of that image (again) and into an
    // empty array (fresh).
    p.load(device, OrganisationTexts());
    QByteArray again = device;
    p.save(again);
    QByteArray fresh;
    p.save(fresh);
    QCOMPARE(fresh.size(), size);
    // Saving into an empty array reproduces the filled image exactly, so loading kept every owned
    // value and the gaps come out zero.
    QCOMPARE(fresh, image);

    // The bytes the blocks write: those that come out equal over two different backgrounds.
    DeviceParams probe(version(minor, country));
    // A byte that some block writes gets the same value over both fills. A byte nobody writes
    // keeps 0xEE in a and 0x11 in b.
    QByteArray a(device.size(), char(0xEE)), b(device.size(), char(0x11));
    probe.save(a);
    probe.save(b);
    QByteArray expected = device;
    for (int i = 0; i < device.size(); ++i)
        if (a.at(i) == b.at(i))
            expected[i] = image.at(i);
    QCOMPARE(again, expected);
    // Saving over a longer image leaves the bytes past the layout's end untouched.
    QCOMPARE(again.mid(size), device.mid(size));
}

void TestDeviceParams::shortImage()
{
    DeviceParams full(version(64, 0));
    fillAll(full);
    QByteArray image;
    full.save(image);

    // The image ends inside the first department record.
    DeviceParams p(version(64, 0));
    // Cut at 1540, four bytes into the first department record at 1536. The checks below show that
    // this department's number and the first three bytes of its name lie inside the cut.
    p.load(image.left(1540), OrganisationTexts());
    QCOMPARE(p.config->printMask, quint16(0x5A5A));
    QCOMPARE(p.orgInfo->orgName[0], 'x');
    QCOMPARE(int(p.departments->departments.at(0).deptNumber), 0x5A);
    QCOMPARE(QByteArray(p.departments->departments.at(0).deptName, 3), QByteArray("xxx"));
    // Past the end: numbers become 0, texts keep what they held.
    QCOMPARE(QByteArray(p.departments->departments.at(0).deptName + 3, 5), QByteArray::fromHex("e5eb203100"));
    QCOMPARE(int(p.departments->departments.at(1).deptNumber), 0);
    QCOMPARE(fromDeviceText(nullptr, p.departments->departments.at(1).deptName, 12), QString::fromUtf8("Отдел 2"));
    QCOMPARE(p.users->names().at(0), QString::fromUtf8("Кассир 1"));
    QCOMPARE(int(p.users->users.at(0).rights), 0);
    QCOMPARE(int(p.ofdInfo->fnTimer), 0);
    QCOMPARE(fromDeviceText(p.ofdInfo->conv, p.ofdInfo->taxSite, 256), DevOfdInfo::defaultTaxSite());
    QCOMPARE(int(p.design->qrSize), 240);
    QCOMPARE(p.positions->name(0), QString::fromUtf8("Кассир"));

    // An image that ends inside a number gives 0 for it, not its leading bytes.
    DeviceParams cut(version(64, 0));
    // Cut at 48: printMask lies inside the cut and keeps its value. maxPrice and maxDeposit read
    // 0, and codeA keeps its default "864".
    cut.load(image.left(48), OrganisationTexts());
    QCOMPARE(cut.config->printMask, quint16(0x5A5A));
    QCOMPARE(cut.config->maxPrice, qint64(0));
    QCOMPARE(cut.config->maxDeposit, qint64(0));
    QCOMPARE(QByteArray(cut.config->codeA, 3), QByteArray("864"));
    // Cuts the last byte of user 0: jobTitle is still inside, but the two-byte flags field is not
    // complete, so it reads 0.
    cut.load(image.left(1792 + 117), OrganisationTexts());
    QCOMPARE(int(cut.users->users.at(0).jobTitle), 0x5A);
    QCOMPARE(int(cut.users->users.at(0).flags), 0);
    // Ends one byte into the OFD range that starts at offset 78 (image byte 3918), cutting
    // ofdPort.
    cut.load(image.left(3840 + 79), OrganisationTexts());
    QCOMPARE(int(cut.ofdInfo->ofdPort), 0);

    // Nothing at all but one byte, and garbage sizes of every kind.
    for (int n : {1, 7, 100, 513, 3841, 5377, 5633, 5890}) {
        DeviceParams q(version(65, 0));
        q.load(image.left(n), OrganisationTexts());
        QByteArray out;
        q.save(out);
        QCOMPARE(out.size(), 6016);
    }
}

void TestDeviceParams::emptyImageSeedsOrganisation()
{
    DeviceParams p(version(60, 1));
    OrganisationTexts org;
    org.name = QString::fromUtf8("ТОО Қайнар");
    org.inn = QStringLiteral("123456789013");
    org.address = QString::fromUtf8("Алматы");
    org.email = QStringLiteral("a@b.kz");
    // With an empty image, the organisation texts seed the block. The address fills both
    // installAddress and settlementPlace, and defaultCashier becomes 15.
    p.load(QByteArray(), org);
    const BomTextConv* c = p.orgInfo->conv;
    QCOMPARE(fromDeviceText(c, p.orgInfo->orgName, 240), org.name);
    QCOMPARE(fromDeviceText(c, p.orgInfo->installAddress, 240), org.address);
    QCOMPARE(fromDeviceText(c, p.orgInfo->settlementPlace, 240), org.address);
    QCOMPARE(QByteArray(p.orgInfo->orgInn, 12), QByteArray("123456789013"));
    QCOMPARE(fromDeviceText(c, p.orgInfo->orgEmail, 64), org.email);
    QCOMPARE(int(p.config->defaultCashier), 15);
    // The Kazakh letter went through the Kazakh code page.
    QVERIFY(QByteArray(p.orgInfo->orgName, 240).contains('\x8D'));

    org.placeAddress = QString::fromUtf8("Павильон 3");
    // Once placeAddress is set, settlementPlace takes it in place of the address.
    p.load(QByteArray(), org);
    QCOMPARE(fromDeviceText(c, p.orgInfo->settlementPlace, 240), org.placeAddress);
}

void TestDeviceParams::configPackedByte()
{
    QByteArray image(200, '\0');
    // 0x15 is 0x10 + 5.
    image[34] = 0x15;
    DevConfig56 packed(nullptr);
    packed.read(image);
    QCOMPARE(int(packed.codeSize), 5);
    // DevConfig56 splits the byte: the low four bits give codeSize 5 and bit 4 gives bufferedInput
    // 1.
    QCOMPARE(int(packed.bufferedInput), 1);
    QByteArray out;
    packed.write(out);
    QCOMPARE(int(out.at(34)), 0x15);
    packed.codeSize = 17;
    packed.bufferedInput = 0;
    // codeSize 17 comes out as 1, because only its low four bits fit, and bufferedInput 0 clears
    // bit 4.
    packed.write(out);
    QCOMPARE(int(out.at(34)), 1);

    // DevConfig56Kz reads byte 34 whole as codeSize 0x15 and does not touch bufferedInput, which
    // keeps the 3 set beforehand.
    DevConfig56Kz plain(nullptr);
    plain.bufferedInput = 3;
    plain.read(image);
    QCOMPARE(int(plain.codeSize), 0x15);
    QCOMPARE(int(plain.bufferedInput), 3);
}

void TestDeviceParams::defaults()
{
    DeviceParams p(version(63, 0));
    QCOMPARE(p.config->maxPrice, qint64(500000000));
    QCOMPARE(QByteArray(p.config->codeA, 7), QByteArray("864\0\0\0\0", 7));
    QCOMPARE(QByteArray(p.config->countryCode, 2), QByteArray("RU"));
    QByteArray image;
    // Version 63/0 gives DevConfig61, whose write produces 149 bytes, the end of its last owned
    // range.
    p.config->write(image);
    QCOMPARE(image.size(), 149);
    // Offset 0 holds 0x1234 and offset 97 holds 5531. Bytes 101..128, which no variant owns, stay
    // zero.
    QCOMPARE(le::u16(image, 0), quint16(0x1234));
    QCOMPARE(le::u16(image, 97), quint16(5531));
    QCOMPARE(image.mid(101, 27), QByteArray(27, '\0'));
    QCOMPARE(int(p.ofdInfo->fnTimer), 30);
    QCOMPARE(int(p.ofdInfo->ofdTimer), 30);
    QCOMPARE(int(p.ofdInfo->oismTimer), 5);
    QCOMPARE(int(p.design->qrSize), 240);

    // The users' password is a setting whose default is the factory value.
    DeviceDefaults::setUserPassword("4321");
    DeviceParams q(version(54, 0));
    QCOMPARE(QByteArray(q.users->users.at(0).password, 6), QByteArray("4321\0\0", 6));
    QCOMPARE(QByteArray(q.config->codeB, 7), QByteArray("4321\0\0\0", 7));
    DeviceDefaults::setUserPassword(DeviceDefaults::FactoryUserPassword);
    QCOMPARE(QByteArray(p.users->users.at(15).password, 6), QByteArray("864\0\0\0", 6));

    QByteArray ofd;
    // Both writes go into the same array. The 64Ru variant writes the default tax site at block
    // offset 512 (image byte 4352), and DevOfdInfo54 then overwrites those 256 bytes with zeros.
    DevOfdInfo64Ru ru(nullptr);
    ru.write(ofd);
    QCOMPARE(fromDeviceText(nullptr, ofd.constData() + 3840 + 512, 256), DevOfdInfo::defaultTaxSite());
    DevOfdInfo54 plain(nullptr);
    plain.write(ofd);
    QCOMPARE(ofd.mid(3840 + 512, 256), QByteArray(256, '\0'));
}

void TestDeviceParams::positionsAndUsers()
{
    DeviceParams p(version(63, 0));
    // Index 8 is past the eight entries: name() returns an empty string and setName() adds
    // nothing.
    QCOMPARE(p.positions->name(5), QString::fromUtf8("Администратор"));
    QCOMPARE(p.positions->name(8), QString());
    p.positions->setName(8, QStringLiteral("X"));
    QCOMPARE(p.positions->entries.size(), 8);
    // Names are cut to 16 bytes: 17 letters come back as 16.
    p.positions->setName(0, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    QCOMPARE(p.positions->entries.at(0), QByteArray("ABCDEFGHIJKLMNOP"));
    QCOMPARE(p.positions->name(0), QStringLiteral("ABCDEFGHIJKLMNOP"));

    const DevUsers& u = *p.users;
    QCOMPARE(u.names().at(0), QString::fromUtf8("Кассир 1"));
    QCOMPARE(u.names().at(10), QString::fromUtf8("Ст. кассир 1"));
    QCOMPARE(u.names().at(15), QString::fromUtf8("Админ. 2"));
    // Of the sixteen default users, only user 14 has bit 2 (value 4) set in its flags.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(bool(u.users.at(i).flags & 4), i == 14);
    QCOMPARE(QByteArray(u.users.at(15).userCode, 13), QByteArray("2587964218286"));
    QCOMPARE(int(u.users.at(13).rights), 2);

    DevUser& second = p.users->users[1];
    // Once fullName is written, names() returns it for that user.
    toDeviceText(second.conv, QString::fromUtf8("Петров П.П."), second.fullName, 64);
    QCOMPARE(p.users->names().at(1), QString::fromUtf8("Петров П.П."));
    QByteArray image;
    p.save(image);
    // User 1 starts at 1792 + 118 = 1910, and the full name sits 42 bytes into the record.
    QCOMPARE(fromDeviceText(nullptr, image.constData() + 1910 + 42, 64), QString::fromUtf8("Петров П.П."));
    // 3562 is 1792 + 15 * 118, the start of user 15. These are its first eight bytes in device
    // encoding.
    QCOMPARE(QByteArray(image.constData() + 3562, 8), QByteArray("\xC0\xE4\xEC\xE8\xED. 2", 8));
    // Position entries are 16 bytes each from 5888, so entry 1 begins at 5904.
    QCOMPARE(fromDeviceText(nullptr, image.constData() + 5888 + 16, 16), QString::fromUtf8("Ст.кассир"));
}

void TestDeviceParams::design()
{
    DevDesign d(nullptr);
    // Trailing empty lines are dropped, the rest are joined with line feeds, and the text ends
    // with a zero byte.
    d.setHeaderLines({"A", "", "B", ""});
    QCOMPARE(QByteArray(d.header, 5), QByteArray("A\n\nB\0", 5));
    QCOMPARE(d.headerLines(), QStringList({"A", "", "B"}));
    // An empty line followed by a line holding only a line feed reads back as one empty line.
    d.setFooterLines({"", "\n"});
    QCOMPARE(d.footerLines(), QStringList({""}));
    // 140 characters are cut to the 132-byte field with no terminator left.
    d.setHeaderLines({QString(140, 'h')});
    QCOMPARE(QByteArray(d.header, 132), QByteArray(132, 'h'));
    d.setQrText(QStringLiteral("https://example.test/q"));
    QCOMPARE(d.qrText(), QStringLiteral("https://example.test/q"));
}

VELMORA_TEST_GUILESS_MAIN(TestDeviceParams)
#include "tst_deviceparams.moc"
