#pragma once

#include <QWidget>

class CloudAddress;
class QLineEdit;

// Edits the four parts of one cloud postal address. Copies texts unchanged in both
// directions; validates and sends nothing.
class AddressWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AddressWidget(QWidget* parent = nullptr);

    void setAddress(const CloudAddress& address);
    // Sets only the four current parts: the record's saved copies stay, so that
    // CloudAddress::changesToJson() afterwards holds exactly the edited parts.
    void getAddress(CloudAddress& address) const;

    QLineEdit* cityEdit;
    QLineEdit* streetEdit;
    QLineEdit* buildingEdit;
    QLineEdit* officeEdit;
};
