#pragma once

#include "devicewidget.h"

class QComboBox;
class QTableView;
class UserTableModel53;

// "Пользователи": the listed device users and the default cashier. Users hidden on the
// device (flags bit 3) are neither shown nor written.
class UserTab53 : public DeviceWidget
{
    Q_OBJECT

public:
    UserTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~UserTab53() override;

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;
    void repair(const ValidationContext& ctx) override;

    QTableView* view;
    UserTableModel53* model;
    QComboBox* defaultCashierCombo;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;
};
