#pragma once

#include <QWizardPage>

// What the user must do before a device can be added.
class IntroPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit IntroPage(QWidget* parent = nullptr);
};
