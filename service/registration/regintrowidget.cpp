/*
 * Lays out a form with the serial number and one IconLabel per intro caption, followed by a
 * plain-text hint and a Next button that emits next. setData shows the edited configuration's
 * values and puts a warning icon on each row whose value differs from the stored configuration's
 * value at the same index.
 */
#include "regintrowidget.h"

#include "iconlabel.h"
#include "model/deviceparams.h"
#include "regicons.h"
#include "regsummary.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RegIntroWidget::RegIntroWidget(QWidget* parent) : QWidget(parent), serial(new QLabel(this))
{
    serial->setTextFormat(Qt::PlainText);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Заводской номер:"), serial);
    for (const QString& caption : introCaptions()) {
        // Position 1 puts the icon before the text, and word wrap keeps long values within the
        // form's width.
        auto* row = new IconLabel(1, this);
        row->textLabel()->setWordWrap(true);
        form->addRow(caption, row);
        fields << row;
    }

    auto* hint = new QLabel(QStringLiteral("Проверьте данные организации и ОФД и нажмите кнопку <Далее>\n"
                                           "Если заметили ошибки - закройте форму и исправьте ошибочные данные"),
                            this);
    // Plain text shows the angle brackets around the button name instead of reading them as a tag.
    hint->setTextFormat(Qt::PlainText);

    auto* nextButton = new QPushButton(QStringLiteral("Далее"), this);
    nextButton->setDefault(true);
    connect(nextButton, &QPushButton::clicked, this, &RegIntroWidget::next);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nextButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addSpacing(20);
    layout->addWidget(hint);
    layout->addSpacing(20);
    layout->addLayout(buttons);
}

void RegIntroWidget::setData(const QString& serialNumber, DeviceParams* current, DeviceParams* stored)
{
    serial->setText(serialNumber);
    const QStringList edited = organisationValues(current);
    const QStringList held = organisationValues(stored);
    for (int i = 0; i < fields.size(); ++i) {
        IconLabel* row = fields.at(i);
        row->setText(edited.value(i));
        // value(i) yields an empty string past the end of either list, so a value missing on one
        // side also counts as a difference.
        if (edited.value(i) != held.value(i))
            row->setIcon(warningPixmap());
    }
}
