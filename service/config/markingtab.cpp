/*
 * Shows the marking page: the marking switches box beside the goods template. storePage writes the
 * switches as flag bits into the config and the template into the goods record; loadPage does the
 * reverse. validate joins the template rules with amount checks. checkStorable gates a store on
 * amounts and barcode packing, and repair rewrites the template into a fixed form. Issue targets
 * are mapped to widgets in addTemplateIssues.
 */
#include "markingtab.h"

#include "amounttext.h"
#include "cfgmarkingbox.h"
#include "goodswidget.h"
#include "markingrules.h"
#include "model/deviceparams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace {

// Issue targets besides the template as a whole (0).
enum Target { TemplateTarget = 0, PriceTarget, ExciseTarget, BarcodeTarget };

QString badValue(const char* field)
{
    return QString::fromUtf8("%1 содержит некорректное значение").arg(QString::fromUtf8(field));
}

} // namespace

MarkingTab::MarkingTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    goodsWidget = new GoodsWidget(major, minor, build, country, ffdVersion, this);
    markingBox = new CfgMarkingBox(major, minor, build, country, ffdVersion, this);
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(8);
    layout->addWidget(markingBox, 0, 0);
    layout->addWidget(goodsWidget, 0, 1);
    layout->setRowStretch(1, 1);
}

// The flags are rebuilt from 0, so bits not set here are cleared; for example, noDirectory with
// queryCz gives 0x09. The extended bits and measuredUnit are written only when the box has
// extended rows; otherwise measuredUnit keeps its old value.
void MarkingTab::storePage(DeviceParams* params)
{
    DevConfig& c = *params->config;
    quint8 flags = 0;
    if (markingBox->noDirectory())
        flags |= 0x01;
    if (markingBox->mrp())
        flags |= 0x02;
    if (markingBox->hasExtendedRows()) {
        if (markingBox->queryFn())
            flags |= 0x04;
        if (markingBox->queryCz())
            flags |= 0x08;
        if (markingBox->measuredGoods())
            flags |= 0x10;
        const int unit = markingBox->measuredUnit();
        // No unit selected is stored as 255.
        c.measuredUnit = unit < 0 ? 255 : quint8(unit);
    }
    c.markingFlags = flags;

    DevGoods& g = *params->marking->goods;
    const GoodsWidget& w = *goodsWidget;
    g.goodsNumber = 0;
    toDeviceText(g.conv, w.codeEdit->text().trimmed(), g.code, sizeof g.code);
    // Only a code the record keeps whole is packed; anything else stays as it was
    // (checkStorable reports it), never a code cut to what fits.
    const QString barcode = w.barcodeEdit->text().trimmed();
    if (packableBarcode(barcode))
        g.setBarcode(barcode.toLatin1());
    toDeviceText(g.conv, w.nameEdit->text().trimmed(), g.goodsName, sizeof g.goodsName);
    double price = 0;
    // An unparsable price leaves the record's price as it was; a value the record cannot hold is
    // caught by checkStorable.
    if (decimalFromText(w.priceEdit->text(), price))
        g.setPrice(price);
    double excise = 0;
    // Without an excise row the amount is zeroed; an unparsable excise text keeps the previous
    // amount.
    if (!w.exciseEdit)
        g.setAmount(0);
    else if (decimalFromText(w.exciseEdit->text(), excise))
        g.setAmount(excise);
    // Departments are stored 1-based; no selection (-1) stores 0.
    g.dept = quint8(w.deptCombo->currentIndex() + 1);
    // No subject is stored as 255.
    g.attribute = w.subjectCombo->currentIndex() < 0 ? 255 : quint8(w.subjectCombo->currentIndex());
    g.attributeExt = quint8(w.basisCode());
    const int unit = w.unitCode();
    g.unitCode = unit < 0 ? 255 : quint8(unit);
    // unitText is empty in code mode, so an empty text is written then.
    toDeviceText(g.conv, w.unitText(), g.unit, sizeof g.unit);
}

void MarkingTab::loadPage(DeviceParams* params)
{
    const DevConfig& c = *params->config;
    // Bits 0x01 and 0x02 are always read; the rest only when the extended rows exist, mirroring
    // storePage.
    markingBox->setNoDirectory(c.markingFlags & 0x01);
    markingBox->setMrp(c.markingFlags & 0x02);
    if (markingBox->hasExtendedRows()) {
        markingBox->setQueryFn(c.markingFlags & 0x04);
        markingBox->setQueryCz(c.markingFlags & 0x08);
        markingBox->setMeasuredGoods(c.markingFlags & 0x10);
        markingBox->setMeasuredUnit(c.measuredUnit);
    }

    QStringList names;
    for (const DevDepartment& d : params->departments->departments)
        names.append(fromDeviceText(d.conv, d.deptName, sizeof d.deptName));
    // The department list is filled before the department index is set below, since the index
    // needs the items to exist.
    goodsWidget->setDepartments(names);

    const DevGoods& g = *params->marking->goods;
    GoodsWidget& w = *goodsWidget;
    w.codeEdit->setText(fromDeviceText(g.conv, g.code, sizeof g.code));
    w.barcodeEdit->setText(QString::fromLatin1(g.barcode()));
    w.nameEdit->setText(fromDeviceText(g.conv, g.goodsName, sizeof g.goodsName));
    w.priceEdit->setText(amountText(g.price));
    w.setExcise(g.amount());
    // Department 0 becomes index -1, meaning no selection.
    w.deptCombo->setCurrentIndex(int(g.dept) - 1);
    // The subject is set before the basis, because the subject change refills the basis list.
    w.subjectCombo->setCurrentIndex(g.attribute);
    w.setBasisCode(g.attributeExt);
    w.setUnitCode(g.unitCode);
    // Both unit setters are called; each one ignores the mode it does not serve.
    w.setUnitText(fromDeviceText(g.conv, g.unit, sizeof g.unit));
}

// The texts are passed untrimmed; goodsTemplateIssues trims name and code itself.
GoodsTemplate MarkingTab::currentTemplate() const
{
    GoodsTemplate t;
    t.name = goodsWidget->nameEdit->text();
    t.code = goodsWidget->codeEdit->text();
    t.barcode = goodsWidget->barcodeEdit->text();
    t.deptPosition = goodsWidget->deptCombo->currentIndex();
    t.subject = goodsWidget->subjectCombo->currentIndex();
    t.basis = goodsWidget->basisCode();
    return t;
}

void MarkingTab::addTemplateIssues(IssueWidget* issues, const PageIssues& found)
{
    // ExciseTarget arises only when exciseEdit exists, so its null case is never returned for a
    // real issue. Unknown targets, including 0, point at the whole goods widget.
    addIssues(issues, found, nullptr, [this](int target) -> QWidget* {
        switch (target) {
        case PriceTarget:
            return goodsWidget->priceEdit;
        case ExciseTarget:
            return goodsWidget->exciseEdit;
        case BarcodeTarget:
            return goodsWidget->barcodeEdit;
        default:
            return goodsWidget;
        }
    });
}

PageIssues MarkingTab::amountIssues() const
{
    // Tried on a template record of the page's own model: each record generation holds
    // its own range (the newest keeps the excise in 32 bits).
    DeviceVersion model;
    model.major = config->major;
    model.minor = config->minor;
    model.build = config->build;
    model.country = config->country;
    // A scratch DeviceParams is used so the range checks of setPrice and setAmount run without
    // touching the page's real record.
    DeviceParams scratch(model);
    DevGoods& record = *scratch.marking->goods;
    PageIssues out;
    double value = 0;
    // A text that does not parse and a value the record refuses give the same issue.
    if (!decimalFromText(goodsWidget->priceEdit->text(), value) || !record.setPrice(value))
        out.append(PageIssue::control(PriceTarget, 3, badValue("Цена")));
    const QLineEdit* excise = goodsWidget->exciseEdit;
    if (excise && (!decimalFromText(excise->text(), value) || !record.setAmount(value)))
        out.append(PageIssue::control(ExciseTarget, 3, badValue("Акциз")));
    return out;
}

void MarkingTab::validate(IssueWidget* issues, const ValidationContext&)
{
    // A barcode that cannot be packed is no valid barcode either: the template's own check
    // reports it.
    addTemplateIssues(issues, goodsTemplateIssues(currentTemplate(), config->build) + amountIssues());
}

bool MarkingTab::checkStorable(IssueWidget* issues)
{
    // Returns true only when no amount or barcode issue was found.
    PageIssues found = amountIssues();
    if (!packableBarcode(goodsWidget->barcodeEdit->text().trimmed()))
        found.append(PageIssue::control(BarcodeTarget, 3, badValue("Штрихкод")));
    addTemplateIssues(issues, found);
    return found.isEmpty();
}

// Sets code 99999, clears the barcode and sets the price to 0.00. The name is kept if it already
// contains "марк" in any case. Subjects 1 and 2 are kept and any other becomes 1; changing the
// subject refills the basis list before setBasisCode. For subject 1 on a build above 74, code 1
// selects "Маркировка"; on older builds subject 1 has no list, so the basis stays unselected.
void MarkingTab::repair(const ValidationContext&)
{
    GoodsWidget& w = *goodsWidget;
    w.codeEdit->setText(QStringLiteral("99999"));
    if (!w.nameEdit->text().contains(QString::fromUtf8("марк"), Qt::CaseInsensitive))
        w.nameEdit->setText(QString::fromUtf8("Маркированный товар"));
    w.barcodeEdit->clear();
    w.priceEdit->setText(QStringLiteral("0.00"));
    const int subject = w.subjectCombo->currentIndex();
    if (subject != 1 && subject != 2)
        w.subjectCombo->setCurrentIndex(1);
    if (w.subjectCombo->currentIndex() == 1)
        w.setBasisCode(1);
}
