#pragma once

#include "choiceitemdelegate.h"

#include <QList>
#include <QStringList>

#include <memory>

class BomConfig;

// One of the tax systems the device is registered for, or none.
class TaxcodeItemDelegate : public ChoiceItemDelegate
{
    Q_OBJECT

public:
    TaxcodeItemDelegate(int major, int minor, int build, int country, int ffdVersion, quint8 taxSystems,
                        QObject* parent = nullptr);
    ~TaxcodeItemDelegate() override;

    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void addItems(QComboBox* combo) const override;
    // A code not offered stands for the first item, "none".
    int positionOf(const QComboBox* combo, const QVariant& value) const override;
    QVariant valueAt(const QComboBox* combo, int position) const override;

private:
    std::unique_ptr<BomConfig> config;
    QStringList names;
    QList<int> codes;
};
