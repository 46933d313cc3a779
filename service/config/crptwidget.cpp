/*
 * Lays out the connection fields for the marking server and the OKP server in one group that fills
 * the widget without margins. It builds the controls and keeps the model config, but reads and
 * writes no values itself.
 */
#include "crptwidget.h"

#include "model/bomconfigfactory.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

CrptWidget::CrptWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    auto* group = new QGroupBox(QStringLiteral("Подключение ОИСМ"), this);
    // A shared spin factory, so all three spins are parented to the group and are equally narrow.
    auto spin = [group](int min, int max) {
        auto* s = new QSpinBox(group);
        s->setRange(min, max);
        s->setMaximumWidth(64);
        return s;
    };
    oismServerEdit = new QLineEdit(group);
    oismServerEdit->setMaxLength(31);
    oismPortSpin = spin(0, 65535);
    // The timer accepts 3 to 60, and QSpinBox clamps a value set outside that range.
    oismTimerSpin = spin(3, 60);
    okpServerEdit = new QLineEdit(group);
    okpServerEdit->setMaxLength(64);
    okpPortSpin = spin(0, 65535);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Сервер ОИСМ:"), oismServerEdit);
    form->addRow(QStringLiteral("Порт ОИСМ:"), oismPortSpin);
    form->addRow(QStringLiteral("Таймер ОИСМ:"), oismTimerSpin);
    form->addRow(QStringLiteral("Сервер ОКП:"), okpServerEdit);
    form->addRow(QStringLiteral("Порт ОКП:"), okpPortSpin);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 0, 0);
}
