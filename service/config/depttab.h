#pragma once

#include "devicewidget.h"

class DeptTableModel;
class QComboBox;
class QMenu;
class QSpinBox;
class QTableView;

// "Отделы": the 16 departments with their VAT rates and tax systems, the number of
// departments in use and the default department.
class DeptTab : public DeviceWidget
{
    Q_OBJECT

public:
    DeptTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~DeptTab() override;

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;
    void repair(const ValidationContext& ctx) override;

    // The context menu for the cell at pos of the view's viewport: one action that copies
    // the cell's VAT rate or tax system to every department; null where none applies.
    QMenu* createContextMenu(const QPoint& pos);

    QTableView* view;
    DeptTableModel* model;
    QSpinBox* deptCountSpin;
    QComboBox* defaultDeptCombo;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;

private slots:
    void onContextMenu(QPoint pos);
    void onDeptCountChanged(int count);
    void onSetGlobalVat(int vatId);
    void onSetGlobalTax(int taxId);

private:
    void setColumn(int column, int value);
};
