/*
 * Checks how agents and clients become QR payloads and pictures. Field bytes from agentQrFields
 * and clientQrFields are read back through splitFields, which walks little-endian tag and length
 * pairs. qrText wraps the fields in a container and writes it as Base64 behind a four-character
 * prefix. makeQrCode turns the same fields into a qrcodegen symbol, and qrImage turns that symbol
 * into one pixel per module. The sheet tests then lay entries out on an image or a PDF printer and
 * check where each picture lands, how it scales and when a new page begins.
 */
#include "goods/qrpayload.h"
#include "goods/qrsheet.h"
#include "store/bomagent.h"
#include "store/bomclient.h"
#include "storetest.h"
#include "testenv.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QtTest>

#include <memory>

// The QR codes of the directories: payload bytes and texts, symbol sizes, the print sheet.
class TestQrCodes : public QObject
{
    Q_OBJECT

private slots:
    void payloadTexts_data();
    void payloadTexts();
    void agentFieldsByType_data();
    void agentFieldsByType();
    void fieldsInWindows1251();
    void symbolSizes_data();
    void symbolSizes();
    void tooLongForAnySymbol();
    void sheetScalesByWholeFactors_data();
    void sheetScalesByWholeFactors();
    void sheetBreaksPagesAndSkipsTooLong();
    void sheetTextLines();
    void sheetOnPdfPrinter();
};

namespace {

// The fields of a list as (tag, bytes) pairs, read back from the wire form.
QList<QPair<int, QByteArray>> splitFields(const QByteArray& fields)
{
    // Each field is a two-byte little-endian tag, a two-byte little-endian length, then that many
    // bytes. A tail shorter than four bytes is ignored, and a length running past the end yields
    // only the bytes that remain.
    QList<QPair<int, QByteArray>> result;
    int at = 0;
    while (at + 4 <= fields.size()) {
        // Each byte goes through quint8 first, so a byte of 0x80 or more does not sign-extend into
        // the high bits.
        const int tag = quint8(fields[at]) | quint8(fields[at + 1]) << 8;
        const int length = quint8(fields[at + 2]) | quint8(fields[at + 3]) << 8;
        result.append({tag, fields.mid(at + 4, length)});
        at += 4 + length;
    }
    return result;
}

// Keeps order and repeats, so a comparison checks both which fields appear and in what order.
QList<int> tagsOf(const QByteArray& fields)
{
    QList<int> tags;
    for (const auto& field : splitFields(fields))
        tags << field.first;
    return tags;
}

// An agent of that type with the named properties set.
std::unique_ptr<BomAgent> agent(qint64 type, const QMap<const char*, QString>& texts = {})
{
    // The type is set first; each map key is then a property name passed to setProperty with its
    // text.
    auto result = std::make_unique<BomAgent>(QStringLiteral("none"));
    result->setAgentType(type);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        result->setProperty(it.key(), it.value());
    return result;
}

// A client with the given name and contacts, "123" unless told otherwise; tests pass empty
// contacts when the name alone must decide the size.
QrSheetEntry clientEntry(const QString& name, const QString& contacts = QStringLiteral("123"))
{
    BomClient client(QStringLiteral("none"));
    client.setName(name);
    client.setContacts(contacts);
    return clientQrEntry(client);
}

} // namespace

void TestQrCodes::payloadTexts_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<int>("container");
    QTest::addColumn<QByteArray>("containerBytes");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("agent of type 6, texts empty")
        << agentQrFields(*agent(6)) << 182 << QByteArray::fromHex("B600050089000100 07")
        << QByteArray("^~>1tgAFAIkAAQAH");
    BomClient client(QStringLiteral("none"));
    client.setContacts(QStringLiteral("123"));
    QTest::newRow("client with contacts only")
        << clientQrFields(client) << 181 << QByteArray::fromHex("B5000700B4000300313233")
        << QByteArray("^~>1tQAHALQAAwAxMjM=");
}

void TestQrCodes::payloadTexts()
{
    QFETCH(QByteArray, fields);
    QFETCH(int, container);
    QFETCH(QByteArray, containerBytes);
    QFETCH(QByteArray, text);
    // Whatever follows the four prefix characters must be the Base64 of the expected container
    // bytes, which the second check decodes.
    const QByteArray got = qrText(fields, qint16(container), '1');
    QCOMPARE(got, text);
    QCOMPARE(QByteArray::fromBase64(got.mid(4)), containerBytes);
}

void TestQrCodes::agentFieldsByType_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<int>("typeByte");
    // The three fields every typed agent adds after its own, so they come last in each row.
    const QList<int> supplier{139, 138, 183};
    QTest::newRow("bank agent") << qint64(0) << (QList<int>{137, 132, 133, 131, 130, 134, 135} + supplier) << 1;
    QTest::newRow("bank subagent") << qint64(1) << (QList<int>{137, 132, 133, 131, 130, 134, 135} + supplier) << 2;
    QTest::newRow("payment agent") << qint64(2) << (QList<int>{137, 136, 134} + supplier) << 3;
    QTest::newRow("payment subagent") << qint64(3) << (QList<int>{137, 136, 134} + supplier) << 4;
    QTest::newRow("attorney") << qint64(4) << (QList<int>{137} + supplier) << 5;
    QTest::newRow("agent") << qint64(6) << (QList<int>{137} + supplier) << 7;
    // A type outside 0 to 6 keeps only the first field, whose single byte is the type plus one: -1
    // gives 0 and 7 gives 8.
    QTest::newRow("no type") << qint64(-1) << QList<int>{137} << 0;
    QTest::newRow("beyond the list") << qint64(7) << QList<int>{137} << 8;
}

void TestQrCodes::agentFieldsByType()
{
    QFETCH(qint64, type);
    QFETCH(QList<int>, tags);
    QFETCH(int, typeByte);
    // Every text set: which of them the code carries depends on the type alone.
    const auto full = agent(type, {{"Name", "Оператор"},
                                   {"Inn", "7707083893"},
                                   {"Address", "Москва"},
                                   {"Phone", "+74950000001"},
                                   {"PhonePaymOp", "+74950000002"},
                                   {"PhonePaymAgent", "+74950000003"},
                                   {"ActionPaymAgent", "Оплата"},
                                   {"ShipName", "Поставщик"},
                                   {"ShipPhone", "+74950000004"},
                                   {"ShipInn", "500100732259"}});
    const QByteArray fields = agentQrFields(*full);
    QCOMPARE(tagsOf(fields), tags);
    // The first field is one byte long and holds the type plus one, as the data rows show.
    QCOMPARE(splitFields(fields).first().second, QByteArray(1, char(typeByte)));
}

void TestQrCodes::fieldsInWindows1251()
{
    BomClient client(QStringLiteral("none"));
    client.setName(QStringLiteral("ООО «Ёлка»"));
    client.setInn(QStringLiteral("7707083893"));
    const auto fields = splitFields(clientQrFields(client));
    // Only the two texts that were set become fields, the name first and then the INN; the name's
    // bytes are in Windows-1251.
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0).first, 179);
    QCOMPARE(fields.at(0).second, QByteArray::fromHex("CECECE20ABA8EBEAE0BB"));
    QCOMPARE(fields.at(1), qMakePair(178, QByteArray("7707083893")));

    // A type-4 agent with supplier data: type, supplier name and phone, in that order.
    const QByteArray agentFields = agentQrFields(*agent(4, {{"Name", "x"}, {"ShipName", "Я"}, {"ShipPhone", "1"}}));
    QCOMPARE(agentFields, QByteArray::fromHex("8900010005 8B000100DF 8A00010031"));
}

void TestQrCodes::symbolSizes_data()
{
    QTest::addColumn<int>("textBytes"); // of the client's name
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("ecc");
    // The name alone: text = 4 + Base64 of (4 + 4 + name).
    QTest::newRow("4 bytes: 20 in all, version 2 raised to Q") << 4 << 2 << int(qrcodegen::QrCode::Ecc::QUARTILE);
    QTest::newRow("5 bytes: 24 in all, version 2 at M") << 5 << 2 << int(qrcodegen::QrCode::Ecc::MEDIUM);
    QTest::newRow("100 bytes: 148 in all") << 100 << 8 << int(qrcodegen::QrCode::Ecc::MEDIUM);
    // 1735 bytes make 1743, then 2324 Base64 characters and 2328 in all, still within version 40
    // at level M.
    QTest::newRow("largest that fits") << 1735 << 40 << int(qrcodegen::QrCode::Ecc::MEDIUM);
}

void TestQrCodes::symbolSizes()
{
    QFETCH(int, textBytes);
    QFETCH(int, version);
    QFETCH(int, ecc);
    // Empty contacts leave the name as the only field, so its length alone sets the size of the
    // text.
    const QrSheetEntry entry = clientEntry(QString(textBytes, QLatin1Char('A')), QString());
    const qrcodegen::QrCode code = makeQrCode(entry.fields, entry.containerTag, '1');
    QCOMPARE(code.getVersion(), version);
    QCOMPARE(int(code.getErrorCorrectionLevel()), ecc);
    const QImage image = qrImage(code);
    QCOMPARE(image.size(), QSize(code.getSize(), code.getSize()));
    // A QR symbol is 4 × version + 17 modules wide and the image has one pixel per module, so the
    // width gives the version back.
    QCOMPARE((image.width() - 17) / 4, version);
    // Finder pattern: dark outer ring, light ring, dark core; no quiet zone around it.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::black));
    QCOMPARE(image.pixelColor(7, 7), QColor(Qt::white));
}

void TestQrCodes::tooLongForAnySymbol()
{
    // 1736 bytes make 1744, and 2332 characters with the prefix is four more than the case that
    // still fit, which is beyond version 40 at level M.
    const QrSheetEntry entry = clientEntry(QString(1736, QLatin1Char('A')), QString());
    QVERIFY_EXCEPTION_THROWN(makeQrCode(entry.fields, entry.containerTag, '1'), qrcodegen::data_too_long);
    // Only the entry that cannot be encoded is named, by its client name; the short one is passed
    // over.
    QCOMPARE(qrEntriesTooLong({clientEntry("a"), entry}), QStringList{QString(1736, QLatin1Char('A'))});

    // A text beyond what a field can carry writes nothing and marks the list as not fitting.
    const QrSheetEntry huge = clientEntry(QString(70000, QLatin1Char('B')));
    // 70000 bytes exceed what a two-byte length can state, so the field list is left empty and
    // flagged rather than cut short.
    QVERIFY(!huge.fieldsFit);
    QVERIFY(huge.fields.isEmpty());
    QCOMPARE(qrEntriesTooLong({huge}).size(), 1);
}

void TestQrCodes::sheetScalesByWholeFactors_data()
{
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("imageWidth");
    // A 5-byte name gives a version-2 symbol of 25 modules.
    QTest::newRow("quarter 200") << 800 << 200;
    // A 199 quarter is not a multiple of 25, so the image drops to 7 × 25 = 175.
    QTest::newRow("quarter 199") << 796 << 175;
    QTest::newRow("quarter 25") << 100 << 25;
    // A 20 quarter is under one pixel per module; the image stays at 25 instead of shrinking below
    // the symbol itself.
    QTest::newRow("quarter narrower than the symbol") << 80 << 25;
}

void TestQrCodes::sheetScalesByWholeFactors()
{
    QFETCH(int, pageWidth);
    QFETCH(int, imageWidth);
    QImage page(pageWidth, 2000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The new-page callback does nothing here, because one entry never reaches the bottom of a
    // 2000-high page.
    const auto placements = paintQrSheet(painter, page.size(), [] {}, {clientEntry("AAAAA", QString())});
    QCOMPARE(placements.size(), 1);
    // The placement always starts at (24, 64) on the first page; only its size follows the width.
    QCOMPARE(placements.first().image, QRect(24, 64, imageWidth, imageWidth));
    // Whole factors keep every module the same number of pixels wide.
    QCOMPARE(imageWidth % 25, 0);
}

void TestQrCodes::sheetBreaksPagesAndSkipsTooLong()
{
    QImage page(800, 400, QImage::Format_RGB32);
    QPainter painter(&page);
    int newPages = 0;
    QStringList skipped;
    // The callback counts page breaks, and skipped collects the names of entries too long to
    // encode.
    const auto placements = paintQrSheet(
        painter, page.size(), [&newPages] { ++newPages; },
        {clientEntry("AAAAA", QString()), clientEntry(QString(3000, 'X')), clientEntry("BBBBB", QString())}, &skipped);
    // The 3000-byte name gets no placement, so only the two short entries are placed, each at 200
    // × 200.
    QCOMPARE(skipped, QStringList{QString(3000, 'X')});
    QCOMPARE(newPages, 1);
    QCOMPARE(placements.size(), 2);
    QCOMPARE(placements.at(0).page, 0);
    QCOMPARE(placements.at(0).image, QRect(24, 64, 200, 200));
    // 64 + 200 + 54 = 318, and 318 + 200 passes the page's 400: the next page, at 48.
    QCOMPARE(placements.at(1).page, 1);
    QCOMPARE(placements.at(1).image, QRect(24, 48, 200, 200));
}

void TestQrCodes::sheetTextLines()
{
    // Type 2 with a name and a supplier INN, so the lines and the fields can be compared.
    const QrSheetEntry typed = agentQrEntry(*agent(2, {{"Name", "Оператор"}, {"ShipInn", "500100732259"}}));
    QVERIFY(typed.hasTypeLine);
    QCOMPARE(typed.typeLine, QStringLiteral("Вид агента: ПЛ. АГЕНТ"));
    // The lines show every text, also those the type's code leaves out.
    QCOMPARE(typed.lines, QStringList({QStringLiteral("Наименование оператора перевода: Оператор"),
                                       QStringLiteral("ИНН поставщика: 500100732259")}));
    QVERIFY(!tagsOf(typed.fields).contains(132));
    // Type 9 is past the type list, so the line keeps its label with nothing after it.
    QCOMPARE(agentQrEntry(*agent(9)).typeLine, QStringLiteral("Вид агента: "));

    const QrSheetEntry client = clientEntry(QStringLiteral("Иванов"), QStringLiteral("a@b.ru"));
    // Clients carry no type line; their lines label the name and the contacts.
    QVERIFY(!client.hasTypeLine);
    QCOMPARE(client.lines,
             QStringList({QStringLiteral("Наименование: Иванов"), QStringLiteral("Телефон/email: a@b.ru")}));
}

void TestQrCodes::sheetOnPdfPrinter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QList<QrSheetEntry> entries;
    // Twelve agents cycling through types 0 to 6 with distinct names, enough to need a second
    // page.
    for (int i = 0; i < 12; ++i)
        entries << agentQrEntry(
            *agent(i % 7, {{"Name", QStringLiteral("Оператор %1").arg(i)}, {"ShipName", "Поставщик"}}));
    const auto placements = printQrSheet(&printer, entries);
    QCOMPARE(placements.size(), 12);
    // A quarter of the printable width in device pixels at the printer's resolution, the widest
    // any image may be.
    const int quarter = printer.pageLayout().paintRectPixels(printer.resolution()).width() / 4;
    for (const QrPlacement& placement : placements) {
        QVERIFY(placement.image.width() <= quarter);
        QCOMPARE(placement.image.width(), placement.image.height());
    }
    QVERIFY(placements.last().page > 0);
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The output must begin with the PDF signature, so the printer really wrote the file.
    QVERIFY(pdf.read(5) == "%PDF-");
}

VELMORA_TEST_GUI_MAIN(TestQrCodes)
#include "tst_qrcodes.moc"
