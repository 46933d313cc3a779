/*
 * Builds one check box per extended-mode name from the device model's configuration and converts
 * between the box states and the device byte. The model's fdExtMode object translates in both
 * directions. setValue passes the device byte through fromDevice to get mode bits in box order.
 * value packs the checked boxes into mode bits and passes them through toDevice.
 */
#include "fdextmodewidget.h"

#include "model/bomconfigfactory.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

FdExtModeWidget::FdExtModeWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    auto* group = new QGroupBox(QStringLiteral("Расширенные режимы"), this);
    auto* boxLayout = new QVBoxLayout(group);
    boxLayout->setSpacing(0);
    const QStringList names = config->fdExtMode->names();
    for (const QString& name : names) {
        auto* box = new QCheckBox(name, group);
        boxLayout->addWidget(box);
        checks << box;
    }
    boxLayout->addStretch();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 0, 0);
}

FdExtModeWidget::~FdExtModeWidget() = default;

void FdExtModeWidget::setValue(uchar deviceBits)
{
    const quint8 modes = config->fdExtMode->fromDevice(deviceBits);
    for (int i = 0; i < checks.size(); ++i)
        checks.at(i)->setChecked(i < 8 && (modes >> i) & 1);
}

uchar FdExtModeWidget::value() const
{
    quint8 modes = 0;
    for (int i = 0; i < checks.size() && i < 8; ++i) {
        if (checks.at(i)->isChecked())
            modes |= quint8(1u << i);
    }
    return config->fdExtMode->toDevice(modes);
}
