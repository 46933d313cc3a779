/*
 * Declares the page that edits the eight position names. Its list view and model are public
 * members created in the constructor, and it loads and stores through the device parameters.
 */
#pragma once

#include "devicewidget.h"

class PositionListModel;
class QListView;

// "Должности": the eight job titles the users table offers.
class PositionTab : public DeviceWidget
{
    Q_OBJECT

public:
    PositionTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;

    QListView* view;
    PositionListModel* model;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;
};
