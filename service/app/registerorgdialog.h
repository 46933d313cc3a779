#pragma once

#include <QDialog>

class QLineEdit;

// "Регистрация новой организации": a name and a taxpayer id for a new organisation card.
// Ends accepted only once the card is stored.
class RegisterOrgDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RegisterOrgDialog(QWidget* parent = nullptr);

    QLineEdit* nameEdit;
    QLineEdit* innEdit;

public slots:
    void validate();
    void save();
};
