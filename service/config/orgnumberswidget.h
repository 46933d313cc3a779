#pragma once

#include "model/bomconfig.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

// The organisation's taxpayer number and, on Kazakh models, its ОКВЭД code; the label and
// the check follow the device's country.
class OrgNumbersWidget : public QWidget
{
    Q_OBJECT

public:
    OrgNumbersWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    // Takes the model's label ("ИНН организации:" or "ИИН/БИН организации:") and shows the
    // ОКВЭД code only where the model has one.
    void setIdentity(int major, int minor, int build, int country, int ffdVersion);
    // The taxpayer number through the check of the widget's model.
    bool isInnValid(bool allowEmpty) const;

    QLabel* innLabel;
    QLineEdit* innEdit;
    QLabel* okvedLabel;
    QLineEdit* okvedEdit;

private:
    std::shared_ptr<BomConfig> config;
};
