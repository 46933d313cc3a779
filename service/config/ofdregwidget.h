#pragma once

#include "model/bomconfig.h"

#include <QWidget>

#include <memory>

class QFormLayout;
class QGroupBox;
class QLineEdit;

// "Регистр. данные" of the OFD page: the operator's INN, name, receipt-check site and the
// tax service's site. Outside Russia only the name is shown; the other edits stay, hidden,
// and keep their values in the block.
class OfdRegWidget : public QWidget
{
    Q_OBJECT

public:
    OfdRegWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    // Rebuilds the form for the identity's country, with new empty edits.
    void setIdentity(int major, int minor, int build, int country, int ffdVersion);

    QGroupBox* group;
    QLineEdit* innEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* checkSiteEdit = nullptr;
    QLineEdit* taxSiteEdit = nullptr;

private:
    void buildRows();

    QFormLayout* form;
    std::shared_ptr<BomConfig> config;
};
