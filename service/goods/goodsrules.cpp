/*
 * Checks goods rows against what the table and the device accept. A Values record first trims the
 * texts and rounds price and excise to hundredths, so every test sees what is shown and sent.
 * checkRow runs every rule and collects all findings, warnings included. guardRow runs much the
 * same tests in its own order and stops at the first failure. Both read a CheckContext whose
 * repeatedBarcodes set the caller has to fill beforehand.
 */
#include "goodsrules.h"

#include "common/checks.h"
#include "core/codepages.h"
#include "model/amount.h"

#include <QTextCodec>

namespace goods {

namespace {

// checkRow only warns beyond this unless the device bytes overflow too; guardRow refuses any
// longer name.
constexpr int MaxNameLength = 84;
constexpr int MaxIntcodeLength = 5;
constexpr quint32 ExcisableGoods = 2;

// Codes below 100 are a subject by themselves; larger codes are subject * 100 + sub-kind, so 7
// gives 7 and 1503 gives 15.
quint32 category(quint32 code)
{
    return code < 100 ? code : code / 100;
}

// Only ASCII 0 to 9 pass, so other Unicode digits fail. An empty text passes, which is why callers
// test emptiness separately.
bool onlyDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The values a check reads as the table shows them and the device receives them: texts
// trimmed, amounts rounded half away from zero to hundredths (an excise of 0.004 stored by
// an earlier version is shown as 0.00 and sent as 0).
struct Values {
    // The row is held by reference, so a Values must not outlive the row it was built from.
    explicit Values(const GoodsRow& row)
        : intcode(row.intcode.trimmed()),
          name(row.name.trimmed()),
          barcode(row.barcode.trimmed()),
          price(roundHalfAway(row.price, 2)),
          excise(roundHalfAway(row.excise, 2)),
          row(row)
    {
    }
    QString intcode;
    QString name;
    QString barcode;
    double price;
    double excise;
    const GoodsRow& row;

    // A department below 1 would reach the device as a byte of 255 or so.
    bool badDepartment(const CheckContext& c) const { return row.deptId < 1 || row.deptId > c.departmentCount; }
    // Compared after rounding: a price of 42000000.004 becomes 42000000.00 and passes.
    bool badPrice() const { return price < 0 || price > MaxAmount; }
    // Tags 2 and 205 are both excisable (category 2); tag 20 is not, being its own category.
    bool excisable() const { return category(row.goodsTag) == ExcisableGoods; }
    // Only stored rows count: a pending row shows up once it is stored.
    bool repeatedBarcode(const CheckContext& c) const
    {
        return !barcode.isEmpty() && c.repeatedBarcodes.contains(barcode);
    }
    // A Windows-1251 text takes at most one byte per UTF-16 unit, so only a name of more
    // units than the limit needs encoding to be measured.
    bool nameBeyondTheDevice() const
    {
        return name.size() > MaxDeviceTextBytes
               && codepages::windows1251()->fromUnicode(name).size() > MaxDeviceTextBytes;
    }
};

// Messages are written as UTF-8 literals and need this decoding to reach a QString intact.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Tracing a few codes: 2001 gives subject 20 and is refused at any build. 1530 gives subject 15,
// sub-kind 30, and is refused below build 75 but accepted from 75 on. A plain 15 has sub-kind 0,
// so it too is refused below build 75.
bool isValidItemSubject(quint32 code, int build)
{
    const quint32 subject = category(code);
    if (subject < 1 || subject > 19)
        return false;
    if (build >= 75)
        return true;
    // A code without a sub-kind gets 0, which fails the ranges of subjects 15 and 16.
    const quint32 sub = code < 100 ? 0 : code % 100;
    if (subject == 15)
        return sub >= 1 && sub <= 25;
    if (subject == 16)
        return sub >= 26 && sub <= 31;
    return true;
}

// Each rule adds its own finding independently, so one field can collect several of them. An
// internal code "12a456", for example, is reported both as too long and as holding bad characters.
// Every message starts with the row number, e.g. "7. " for row 7.
QList<Finding> checkRow(const GoodsRow& row, int number, const CheckContext& c)
{
    const Values v(row);
    QList<Finding> out;
    const auto add = [&](const char* field, const char* message, int level) {
        out.append(Finding{QString::fromLatin1(field), QStringLiteral("%1. ").arg(number) + text(message), level});
    };
    // Name length is counted in UTF-16 units after trimming.
    if (v.name.isEmpty())
        add("name", "Наименование не задано", LevelCritical);
    else if (v.name.size() > MaxNameLength)
        add("name", "Наименование слишком длинное", v.nameBeyondTheDevice() ? LevelCritical : LevelWarning);
    if (v.intcode.isEmpty())
        add("intcode", "Внутренний код не задан", LevelCritical);
    if (v.intcode.size() > MaxIntcodeLength)
        add("intcode", "Вн.код слишком длинный", LevelCritical);
    if (!v.intcode.isEmpty() && !onlyDigits(v.intcode))
        add("intcode", "Внутренний код содержит некорректное значение", LevelCritical);
    if (!isValidBarcode(v.barcode, true))
        add("barcode", "Поле Штрихкод содержит некорректное значение", LevelCritical);
    // Only stored rows are compared, so two pending rows sharing a barcode pass here.
    if (v.repeatedBarcode(c))
        add("barcode", "Поле Штрихкод содержит дублирующее значение", LevelCritical);
    if (v.badDepartment(c))
        add("dept_id", "Некорректный номер отдела", LevelCritical);
    if (!isValidItemSubject(row.goodsTag, c.build))
        add("goods_tag", "Некорректный признак товара", LevelCritical);
    if (v.badPrice())
        add("price", "Некорректная цена товара", LevelCritical);
    // Models without the excise column skip all three excise tests.
    if (c.exciseRules) {
        if (v.excise < 0 || v.excise > MaxAmount)
            add("excise", "Некорректный акциз на товар", LevelCritical);
        // The excise is compared after rounding, so 0.004 counts as zero and passes.
        if (!v.excisable() && v.excise != 0)
            add("excise", "Ненулевой акциз для неакцизного товара", LevelCritical);
        if (v.excisable() && !c.exciseMode)
            add("excise", "Акцизный товар без акцизного режима ФН", LevelWarning);
    }
    return out;
}

// Returns at the first failure. The character test runs only on codes of at most five characters,
// so "abcdef" is reported as too long rather than as holding bad characters.
std::optional<Finding> guardRow(const GoodsRow& row, const CheckContext& c)
{
    const Values v(row);
    const auto finding = [](const char* field, const char* message) {
        return Finding{QString::fromLatin1(field), text(message), LevelCritical};
    };
    if (v.intcode.isEmpty())
        return finding("intcode", "Внутренний код не задан");
    if (v.intcode.size() <= MaxIntcodeLength && !onlyDigits(v.intcode))
        return finding("intcode", "Внутренний код содержит недопустимые символы");
    if (v.intcode.size() > MaxIntcodeLength)
        return finding("intcode", "Внутренний код слишком длинный");
    if (v.name.isEmpty())
        return finding("name", "Наименование не задано");
    // Here the plain limit is critical; the device byte measure plays no part.
    if (v.name.size() > MaxNameLength)
        return finding("name", "Наименование слишком длинное");
    if (!isValidBarcode(v.barcode, true))
        return finding("barcode", "Поле Штрихкод содержит некорректное значение");
    if (v.repeatedBarcode(c))
        return finding("barcode", "Поле Штрихкод содержит неуникальное значение");
    if (v.badDepartment(c))
        return finding("dept_id", "Некорректный номер отдела");
    if (!isValidItemSubject(row.goodsTag, c.build))
        return finding("goods_tag", "Некорректный признак товара");
    if (v.badPrice())
        return finding("price", "Некорректная цена товара");
    if (c.exciseRules) {
        // There is no MaxAmount bound here, unlike checkRow.
        if (v.excise < 0)
            return finding("excise", "Некорректный акциз на товар");
        if (!v.excisable() && v.excise != 0)
            return finding("goods_tag", "Ненулевой акциз для неакцизного товара");
        if (v.excisable() && !c.exciseMode)
            return finding("excise", "Акцизный товар без акцизного режима ФН");
    }
    // Every test passed.
    return std::nullopt;
}

} // namespace goods
