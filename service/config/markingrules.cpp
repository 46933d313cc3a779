/*
 * Holds the marking page's plain rules. It maps basis codes to list positions and back for each
 * build, and lists the problems of a goods template. basisCode and basisPosition undo each other
 * for codes in range. goodsTemplateIssues applies the same sub-kind ranges as they do.
 */
#include "markingrules.h"

#include "common/checks.h"

namespace {

bool isSubKindBuild(int build)
{
    return build <= 74;
}

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// A position of -1 (no selection) always gives 0. Examples: build 74, subject 15, position 0 gives
// 1; subject 16, position 5 gives 31; build 80, position 1 gives 1.
int basisCode(int build, int subject, int position)
{
    if (position < 0)
        return 0;
    if (!isSubKindBuild(build))
        return position;
    if (subject == 15)
        return position + 1;
    if (subject == 16)
        return position + 26;
    return 0;
}

int basisPosition(int build, int subject, int code)
{
    // Newer builds return the code unchanged with no range check; GoodsWidget::setBasisCode
    // already turns codes above 255 into -1.
    if (!isSubKindBuild(build))
        return code;
    if (subject == 15 && code >= 1 && code <= 25)
        return code - 1;
    if (subject == 16 && code >= 26 && code <= 31)
        return code - 26;
    return -1;
}

PageIssues goodsTemplateIssues(const GoodsTemplate& g, int build)
{
    PageIssues out;
    // Every issue targets 0, the template as a whole.
    auto add = [&out](int level, const char* text) {
        out.append(PageIssue::control(0, level, QString::fromUtf8(text)));
    };
    const QString name = g.name.trimmed();
    if (name.isEmpty())
        add(3, "Наименование не задано");
    // An overlong name is level 2, while the other problems are level 3.
    if (name.size() > 84)
        add(2, "Наименование слишком длинное");
    const QString code = g.code.trimmed();
    if (code.isEmpty())
        add(3, "Внутренний код не задан");
    if (code.size() > 5)
        add(3, "Вн.код слишком длинный");
    if (!code.isEmpty() && !allDigits(code))
        add(3, "Внутренний код содержит некорректное значение");
    const QByteArray barcode = g.barcode.toLatin1();
    if (!barcode.isEmpty() && !isValidBarcode(barcode.constData(), false))
        add(3, "Штрихкод содержит некорректное значение");
    // The stored department number is position + 1, so positions 0 to 15 pass and -1 (none) fails.
    if (g.deptPosition < 0 || g.deptPosition + 1 > 16)
        add(3, "Некорректный номер отдела");
    // The sub-kind ranges are checked only on builds 74 and older; newer builds accept any basis.
    const bool badKind =
        isSubKindBuild(build)
        && ((g.subject == 15 && (g.basis < 1 || g.basis > 25)) || (g.subject == 16 && (g.basis < 26 || g.basis > 31)));
    if (g.subject < 1 || g.subject > 19 || badKind)
        add(3, "Некорректный признак товара");
    return out;
}

bool packableBarcode(const QString& text)
{
    // An empty text passes, since allDigits of an empty text is true.
    return text.size() <= 14 && allDigits(text);
}
