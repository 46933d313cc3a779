#pragma once

#include "model/bomconfig.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;

// The marked-goods template ("Шаблон товара для маркировки") of the marking page. Which
// rows exist and what the unit and basis mean follow the device model.
class GoodsWidget : public QWidget
{
    Q_OBJECT

public:
    GoodsWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~GoodsWidget() override;

    void setDepartments(const QStringList& names);
    int basisCode() const;
    void setBasisCode(uint code);
    // 0 without the excise row, and for a text that is not a number.
    double excise() const;
    // Ignored without the excise row.
    void setExcise(double value);
    // The measure code of the chosen unit (only when the unit is a code); -1 for none.
    int unitCode() const;
    void setUnitCode(int code);
    // The unit as a text (only when the unit is a text); empty otherwise.
    QString unitText() const;
    void setUnitText(const QString& text);

    bool hasUnitRow() const;
    bool unitIsCode() const;
    bool unitIsText() const;

    std::unique_ptr<BomConfig> config;
    QGroupBox* group;
    QFormLayout* form;
    QComboBox* deptCombo;
    QComboBox* subjectCombo;
    QComboBox* basisCombo;
    QComboBox* unitCombo = nullptr; // null without a unit
    QLineEdit* codeEdit;
    QLineEdit* barcodeEdit;
    QLineEdit* nameEdit;
    QLineEdit* priceEdit;
    QLineEdit* exciseEdit = nullptr; // null without excise
    QStringList subjectKinds15;
    QStringList subjectKinds16;

private slots:
    void onSubjectChanged(int subject);
};
