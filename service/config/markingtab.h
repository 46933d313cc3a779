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
    // A price or excise that is no amount the template record can hold, or a barcode it
    // cannot pack whole.
    bool checkStorable(IssueWidget* issues) override;

    GoodsWidget* goodsWidget;
    CfgMarkingBox* markingBox;

protected:
    void storePage(DeviceParams* params) override;
    void loadPage(DeviceParams* params) override;

private:
    GoodsTemplate currentTemplate() const;
    // Price and excise texts the template record of the page's model cannot take.
    PageIssues amountIssues() const;
    void addTemplateIssues(IssueWidget* issues, const PageIssues& found);
};
