/*
 * Builds the marked-goods template form. Its rows depend on a BomConfig made from the device
 * identity: the excise row exists only when the config has excise, and the unit row only when it
 * has a goods unit, either as a list of codes or as an editable text. onSubjectChanged refills the
 * basis list whenever the subject changes, so a caller must set the subject before setBasisCode.
 * The getters and setters move values between the widgets and record values, giving -1, 0 or an
 * empty text when a row is absent.
 */
#include "goodswidget.h"

#include "amounttext.h"
#include "markingrules.h"
#include "model/bomconfigfactory.h"
#include "model/itemsubjects.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// The validator is parented to the edit, so it is deleted with it. The width is capped at the size
// hint so the field does not stretch across the form.
QLineEdit* amountEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d+(.\\d{0,2})?$")), edit));
    edit->setMaximumWidth(edit->sizeHint().width());
    return edit;
}

} // namespace

// The config is created in the initializer list because every row decision below reads it.
GoodsWidget::GoodsWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    const BomUiConfig& ui = *config->uiConfig;
    group = new QGroupBox(QString::fromUtf8("Шаблон товара для маркировки"), this);
    auto* groupLayout = new QGridLayout(group);
    form = new QFormLayout;
    groupLayout->addLayout(form, 0, 0);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 0, 0);

    deptCombo = new QComboBox(group);
    subjectCombo = new QComboBox(group);
    // Twenty entries, indices 0 to 19, so the combo index is the subject number itself; MarkingTab
    // stores currentIndex directly as the record's attribute.
    for (int s = 0; s <= 19; ++s)
        subjectCombo->addItem(itemSubjectName(quint8(s)));
    subjectCombo->setMaximumWidth(subjectCombo->sizeHint().width());
    basisCombo = new QComboBox(group);
    basisCombo->setMaximumWidth(subjectCombo->maximumWidth());
    if (ui.hasGoodsUnit()) {
        unitCombo = new QComboBox(group);
        const QMap<int, QString> units = measureUnits();
        for (auto it = units.cbegin(); it != units.cend(); ++it)
            unitCombo->addItem(it.value(), it.key());
        // A code unit keeps each code as item data for findData. A text unit becomes an editable
        // combo that takes at most 3 characters and inserts typed texts alphabetically.
        if (!ui.hasGoodsUnitCode()) {
            unitCombo->setEditable(true);
            unitCombo->setInsertPolicy(QComboBox::InsertAlphabetically);
            unitCombo->lineEdit()->setMaxLength(3);
        }
        unitCombo->setMaximumWidth(unitCombo->sizeHint().width());
    }
    codeEdit = new QLineEdit(group);
    codeEdit->setMaxLength(5);
    codeEdit->setMaximumWidth(codeEdit->sizeHint().width());
    barcodeEdit = new QLineEdit(group);
    barcodeEdit->setMaximumWidth(barcodeEdit->sizeHint().width());
    nameEdit = new QLineEdit(group);
    nameEdit->setMaxLength(84);
    priceEdit = amountEdit(group);
    if (ui.hasExcise())
        exciseEdit = amountEdit(group);
    // The sub-kind lists are filled only for build 74 and older. Subject 15 gets codes 1 to 25 and
    // subject 16 gets 26 to 31; onSubjectChanged shows them.
    if (config->build <= 74) {
        for (int k = 1; k <= 25; ++k)
            subjectKinds15.append(nonOperatingIncomeName(quint8(k)));
        for (int k = 26; k <= 31; ++k)
            subjectKinds16.append(insuranceContributionName(quint8(k)));
    }

    form->addRow(QString::fromUtf8("Наименование:"), nameEdit);
    form->addRow(QString::fromUtf8("Вн.код:"), codeEdit);
    form->addRow(QString::fromUtf8("Штрихкод:"), barcodeEdit);
    form->addRow(QString::fromUtf8("Отдел:"), deptCombo);
    form->addRow(QString::fromUtf8("Цена:"), priceEdit);
    // Only widgets that exist get a row; a null pointer field means the row is absent.
    if (exciseEdit)
        form->addRow(QString::fromUtf8("Акциз:"), exciseEdit);
    if (unitCombo)
        form->addRow(QString::fromUtf8("Ед.измерения:"), unitCombo);
    form->addRow(QString::fromUtf8("Признак:"), subjectCombo);
    form->addRow(QString::fromUtf8("Основание:"), basisCombo);

    connect(subjectCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GoodsWidget::onSubjectChanged);
    // Called once by hand so the basis list matches the initial subject, because the combo was
    // filled before the signal was connected.
    onSubjectChanged(subjectCombo->currentIndex());
}

GoodsWidget::~GoodsWidget() = default;

bool GoodsWidget::hasUnitRow() const
{
    return unitCombo != nullptr;
}

bool GoodsWidget::unitIsCode() const
{
    return unitCombo && config->uiConfig->hasGoodsUnitCode();
}

bool GoodsWidget::unitIsText() const
{
    return unitCombo && !config->uiConfig->hasGoodsUnitCode();
}

// For builds above 74 the list is "Не установлено", plus "Маркировка" for subjects 1 and 2; for
// example, subject 1 gives position 1, which is code 1. Older builds list sub-kinds only for
// subjects 15 and 16. Any other subject leaves the list empty, so currentIndex is -1 and basisCode
// gives 0.
void GoodsWidget::onSubjectChanged(int subject)
{
    basisCombo->clear();
    if (config->build > 74) {
        basisCombo->addItem(QString::fromUtf8("Не установлено"));
        if (subject == 1 || subject == 2)
            basisCombo->addItem(QString::fromUtf8("Маркировка"));
    } else if (subject == 15) {
        basisCombo->addItems(subjectKinds15);
    } else if (subject == 16) {
        basisCombo->addItems(subjectKinds16);
    }
}

void GoodsWidget::setDepartments(const QStringList& names)
{
    deptCombo->clear();
    deptCombo->addItems(names);
    // The width is recomputed after filling because the size hint follows the longest department
    // name.
    deptCombo->setMaximumWidth(deptCombo->sizeHint().width());
}

int GoodsWidget::basisCode() const
{
    // For example, build 70, subject 16, position 2 gives code 28.
    return ::basisCode(config->build, subjectCombo->currentIndex(), basisCombo->currentIndex());
}

void GoodsWidget::setBasisCode(uint code)
{
    // A code above 255 gives -1, which clears the selection. Otherwise the code maps to a
    // position: build 70, subject 15, code 3 gives position 2.
    const int position = code > 255 ? -1 : basisPosition(config->build, subjectCombo->currentIndex(), int(code));
    basisCombo->setCurrentIndex(position);
}

double GoodsWidget::excise() const
{
    double v = 0;
    // An unparsable text leaves v at 0 and falls through to return 0.
    if (exciseEdit && decimalFromText(exciseEdit->text(), v))
        return v;
    return 0;
}

void GoodsWidget::setExcise(double value)
{
    if (exciseEdit)
        exciseEdit->setText(amountText(value));
}

int GoodsWidget::unitCode() const
{
    // Gives -1 in text mode, without a unit row, or with nothing selected.
    if (!unitIsCode() || unitCombo->currentIndex() < 0)
        return -1;
    return unitCombo->currentData().toInt();
}

void GoodsWidget::setUnitCode(int code)
{
    // findData gives -1 for an unknown code, so the selection is cleared.
    if (unitIsCode())
        unitCombo->setCurrentIndex(unitCombo->findData(code));
}

QString GoodsWidget::unitText() const
{
    return unitIsText() ? unitCombo->currentText() : QString();
}

void GoodsWidget::setUnitText(const QString& text)
{
    if (!unitIsText())
        return;
    // A text not in the list is appended at the end so the device's own value still shows; addItem
    // ignores the alphabetical insert policy, which only applies to typed input.
    int i = unitCombo->findText(text, Qt::MatchFixedString);
    if (i < 0) {
        unitCombo->addItem(text);
        i = unitCombo->count() - 1;
    }
    unitCombo->setCurrentIndex(i);
}
