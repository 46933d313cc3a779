#include "markingtab.h"

#include "amounttext.h"
#include "cfgmarkingbox.h"
#include "deviceparams.h"
#include "goodswidget.h"
#include "markingrules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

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
        c.measuredUnit = unit < 0 ? 255 : quint8(unit);
    }
    c.markingFlags = flags;

    DevGoods& g = *params->marking->goods;
    const GoodsWidget& w = *goodsWidget;
    g.goodsNumber = 0;
    toDeviceText(g.conv, w.codeEdit->text().trimmed(), g.code, sizeof g.code);
    // Only digits can be packed; anything else stays as it was (validation reports it).
    const QByteArray barcode = w.barcodeEdit->text().trimmed().toLatin1();
    bool digits = true;
    for (char ch : barcode)
        digits = digits && ch >= '0' && ch <= '9';
    if (digits)
        g.setBarcode(barcode);
    toDeviceText(g.conv, w.nameEdit->text().trimmed(), g.goodsName, sizeof g.goodsName);
    double price = 0;
    if (decimalFromText(w.priceEdit->text(), price))
        g.setPrice(price);
    double excise = 0;
    if (!w.exciseEdit)
        g.setAmount(0);
    else if (decimalFromText(w.exciseEdit->text(), excise))
        g.setAmount(excise);
    g.dept = quint8(w.deptCombo->currentIndex() + 1);
    g.attribute = w.subjectCombo->currentIndex() < 0 ? 255 : quint8(w.subjectCombo->currentIndex());
    g.attributeExt = quint8(w.basisCode());
    const int unit = w.unitCode();
    g.unitCode = unit < 0 ? 255 : quint8(unit);
    toDeviceText(g.conv, w.unitText(), g.unit, sizeof g.unit);
}

void MarkingTab::loadPage(DeviceParams* params)
{
    const DevConfig& c = *params->config;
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
    goodsWidget->setDepartments(names);

    const DevGoods& g = *params->marking->goods;
    GoodsWidget& w = *goodsWidget;
    w.codeEdit->setText(fromDeviceText(g.conv, g.code, sizeof g.code));
    w.barcodeEdit->setText(QString::fromLatin1(g.barcode()));
    w.nameEdit->setText(fromDeviceText(g.conv, g.goodsName, sizeof g.goodsName));
    w.priceEdit->setText(amountText(g.price));
    w.setExcise(g.amount());
    w.deptCombo->setCurrentIndex(int(g.dept) - 1);
    w.subjectCombo->setCurrentIndex(g.attribute);
    w.setBasisCode(g.attributeExt);
    w.setUnitCode(g.unitCode);
    w.setUnitText(fromDeviceText(g.conv, g.unit, sizeof g.unit));
}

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

void MarkingTab::validate(IssueWidget* issues, const ValidationContext&)
{
    addIssues(issues, goodsTemplateIssues(currentTemplate(), config->build), nullptr,
              [this](int) -> QWidget* { return goodsWidget; });
}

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
