#pragma once

#include "devicewidget.h"

class CfgMarkingBox;
class GoodsWidget;
struct GoodsTemplate;

// "Маркировка": the marking switches of the general settings block and the marked-goods
// template of the marking block.
class MarkingTab : public DeviceWidget
{
    Q_OBJECT

public:
    MarkingTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void validate(IssueWidget* issues, const ValidationContext& ctx) override;
    void repair(const ValidationContext& ctx) override;

    GoodsWidget* goodsWidget;
    CfgMarkingBox* markingBox;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;

private:
    GoodsTemplate currentTemplate() const;
};
