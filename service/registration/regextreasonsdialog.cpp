/*
 * Builds one check box per entry of extReasons(), in that list's order, and converts between the
 * boxes and the reg_reason_ext bit word through each entry's bit number. The pairs from
 * exclusiveExtReasons() are index pairs into the box list, wired so that checking either box
 * clears the other.
 */
#include "regextreasonsdialog.h"

#include "regreasons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

RegExtReasonsDialog::RegExtReasonsDialog(QWidget* parent) : QDialog(parent)
{
    auto* boxLayout = new QVBoxLayout;
    boxLayout->setSpacing(0);
    for (const ExtReason& reason : extReasons()) {
        auto* box = new QCheckBox(reason.text, this);
        box->setToolTip(reason.toolTip);
        boxLayout->addWidget(box);
        checks << box;
    }

    // Checking one box of a pair clears the other. The pair does not keep one box checked
    // at all times as an exclusive group would: "neither" is a valid answer and a box
    // checked by mistake must be clearable.
    for (const auto& pair : exclusiveExtReasons()) {
        auto* group = new QButtonGroup(this);
        group->setExclusive(false);
        // pair.first and pair.second index the boxes in extReasons() order, so both must be below
        // that list's size.
        QCheckBox* first = checks.at(pair.first);
        QCheckBox* second = checks.at(pair.second);
        group->addButton(first);
        group->addButton(second);
        // The lambda's context is the other box, so the connection is removed together with it.
        // Clearing a box emits toggled(false), which the opposite lambda ignores, so the pair
        // never loops.
        connect(first, &QCheckBox::toggled, second, [second](bool on) {
            if (on)
                second->setChecked(false);
        });
        connect(second, &QCheckBox::toggled, first, [first](bool on) {
            if (on)
                first->setChecked(false);
        });
        groups << group;
    }

    auto* write = new QPushButton(QStringLiteral("Записать"), this);
    write->setDefault(true);
    connect(write, &QPushButton::clicked, this, &QDialog::accept);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(write);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxLayout);
    layout->addLayout(buttons);
}

void RegExtReasonsDialog::setValue(quint32 bits)
{
    const QVector<ExtReason>& reasons = extReasons();
    for (int k = 0; k < checks.size(); ++k)
        checks.at(k)->setChecked(bits & (1u << reasons.at(k).bit));
}

quint32 RegExtReasonsDialog::value() const
{
    const QVector<ExtReason>& reasons = extReasons();
    quint32 bits = 0;
    for (int k = 0; k < checks.size(); ++k) {
        if (checks.at(k)->isChecked())
            bits |= 1u << reasons.at(k).bit;
    }
    return bits;
}

QString RegExtReasonsDialog::text() const
{
    // Built from value(), so it always matches the bits that the parameters page stores on accept.
    return extReasonsText(value());
}
