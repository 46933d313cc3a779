/*
 * Builds the parameters page from check-box groups, combo boxes and line edits, and moves values
 * between them and the registration structures. Each flag word maps bit i to a box. Work modes and
 * agent types are kept as lists whose position equals the bit. Tax systems are kept as a map keyed
 * by bit, because only the offered bits get boxes. setData fills everything from the device data
 * and the reason choice for its state, values reads the boxes back, and the extended reasons live
 * in extReasonBits, which only the dialog changes.
 */
#include "regconfigwidget.h"

#include "fdextmodewidget.h"
#include "model/bomconfigfactory.h"
#include "model/bomtextconv.h"
#include "model/devusers.h"
#include "regextreasonsdialog.h"
#include "regicons.h"
#include "regreasons.h"
#include "regvocabulary.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A group box of check boxes, one per listed bit, laid out top to bottom.
QGroupBox* checkGroup(const QString& title, const QStringList& names, quint32 offered, QWidget* parent,
                      QMap<int, QCheckBox*>& boxes)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(0);
    for (int i = 0; i < names.size(); ++i) {
        // Bit i gets a box only when it is set in offered, and the map key is i, so the keys may
        // skip bits that are not offered.
        if (!(offered & (1u << i)))
            continue;
        auto* box = new QCheckBox(names.at(i), group);
        layout->addWidget(box);
        boxes.insert(i, box);
    }
    layout->addStretch();
    return group;
}

quint32 checkedBits(const QMap<int, QCheckBox*>& boxes)
{
    quint32 bits = 0;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        if (it.value()->isChecked())
            bits |= 1u << it.key();
    }
    return bits;
}

// List position is taken as the bit. This holds for the lists built here because 0x3F and 0x7F
// offer bits from 0 upward with no gap.
quint32 checkedBits(const QList<QCheckBox*>& boxes)
{
    quint32 bits = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->isChecked())
            bits |= 1u << i;
    }
    return bits;
}

void setBits(const QList<QCheckBox*>& boxes, quint32 bits)
{
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(bits & (1u << i));
}

} // namespace

RegConfigWidget::RegConfigWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    QMap<int, QCheckBox*> boxes;
    QGroupBox* modeGroup = checkGroup(QStringLiteral("Режимы работы"), workModeNames(), 0x3F, this, boxes);
    // values() returns the boxes in key order, so list position k holds bit k.
    workModes = boxes.values();
    extModeWidget =
        new FdExtModeWidget(config->major, config->minor, config->build, config->country, config->ffdVersion, this);
    QGroupBox* taxGroup = checkGroup(QStringLiteral("СНО"), taxSystemNames(), OfferedTaxSystems, this, taxSystems);
    auto* groups = new QHBoxLayout;
    groups->addWidget(modeGroup);
    groups->addWidget(extModeWidget);
    groups->addWidget(taxGroup);
    // Agent types belong to the document formats up to 1.1 (version 3).
    if (config->ffdVersion <= 3) {
        // The map still holds the work-mode boxes; without clearing it, they would end up among
        // the agent types.
        boxes.clear();
        groups->addWidget(checkGroup(QStringLiteral("Признаки агента"), agentTypeNames(), 0x7F, this, boxes));
        agentTypes = boxes.values();
    }

    number = new QLineEdit(this);
    connect(number, &QLineEdit::textEdited, this, &RegConfigWidget::onRegNumberEdited);
    users = new QComboBox(this);
    users->setMaxVisibleItems(4);
    reasons = new QComboBox(this);
    extReasons = new QLineEdit(this);
    extReasons->setReadOnly(true);
    extReasonsButton = extReasons->addAction(configIcon(), QLineEdit::TrailingPosition);
    connect(extReasonsButton, &QAction::triggered, this, &RegConfigWidget::showExtReasons);
    extReasonsCaption = new QLabel(QStringLiteral("Причины изм.сведений:"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Регистрационный номер ККТ:"), number);
    form->addRow(QStringLiteral("Ответственный:"), users);
    form->addRow(QStringLiteral("Причина регистрации:"), reasons);
    form->addRow(extReasonsCaption, extReasons);

    auto* back = new QPushButton(QStringLiteral("Назад"), this);
    connect(back, &QPushButton::clicked, this, &RegConfigWidget::prev);
    auto* forward = new QPushButton(QStringLiteral("Далее"), this);
    forward->setDefault(true);
    connect(forward, &QPushButton::clicked, this, &RegConfigWidget::next);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(forward);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(groups);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

RegConfigWidget::~RegConfigWidget() = default;

void RegConfigWidget::setData(const RegistrationData& data, DevUsers* deviceUsers)
{
    registration = data;
    extModeWidget->setValue(data.fdExtMode);
    setBits(workModes, data.fdMode);
    for (auto it = taxSystems.cbegin(); it != taxSystems.cend(); ++it)
        it.value()->setChecked(data.taxcode & (1u << it.key()));
    setBits(agentTypes, data.agents);

    users->clear();
    if (deviceUsers) {
        // At most DevUsers::Count names are listed, each decoded from its fixed-size short-name
        // field with that user's own text conversion. Combo row i stands for user number i + 1.
        for (int i = 0; i < deviceUsers->users.size() && i < DevUsers::Count; ++i) {
            const DevUser& user = deviceUsers->users.at(i);
            users->addItem(fromDeviceText(user.conv, user.shortName, int(sizeof user.shortName)));
        }
    }

    number->setText(data.regNumber);
    number->setReadOnly(true);

    // The device context decides which reasons are offered, whether the number may be edited and
    // whether the extended-reasons field is shown. ExtUnchanged leaves the field's visibility as
    // it was.
    const ReasonChoice choice = reasonChoice(data.devContext);
    reasons->clear();
    for (const int reason : choice.reasons)
        reasons->addItem(regReasonName(reason), reason);
    number->setReadOnly(!choice.numberEditable);
    if (choice.extField != ReasonChoice::ExtUnchanged) {
        const bool shown = choice.extField == ReasonChoice::ExtShown;
        extReasonsCaption->setVisible(shown);
        extReasons->setVisible(shown);
    }
}

RegistrationParams RegConfigWidget::values() const
{
    RegistrationParams params;
    params.fdMode = checkedBits(workModes);
    params.taxcode = checkedBits(taxSystems);
    params.agents = checkedBits(agentTypes);
    params.fdExtMode = extModeWidget->value();
    params.regReason = reasons->count() > 0 ? reasons->currentData().toUInt() : 0;
    // Combo rows count from 0 and user numbers from 1. With no users, currentIndex is -1 and the
    // number becomes 0.
    params.userNumber = quint32(users->currentIndex() + 1);
    params.regReasonExt = extReasonBits;
    return params;
}

QString RegConfigWidget::regNumber() const
{
    return number->text();
}

QString RegConfigWidget::responsible() const
{
    return users->currentText();
}

void RegConfigWidget::onRegNumberEdited(const QString& text)
{
    // textEdited fires only for user edits, not for setText, so replacing the text here does not
    // call this slot again. For example, "12 34-5" becomes "12345".
    static const QRegularExpression nonDigits(QStringLiteral("\\D+"));
    QString digits = text;
    digits.remove(nonDigits);
    // The text is reset only when something was removed, so typing plain digits keeps the cursor
    // where it is.
    if (digits != text)
        number->setText(digits);
}

void RegConfigWidget::showExtReasons()
{
    RegExtReasonsDialog dialog(this);
    // The dialog opens with the current bits. A cancel leaves both the bits and the shown text
    // unchanged.
    dialog.setValue(extReasonBits);
    if (dialog.exec() != QDialog::Accepted)
        return;
    extReasonBits = dialog.value();
    extReasons->setText(dialog.text());
}
