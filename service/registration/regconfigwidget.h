#pragma once

#include "model/registrationdata.h"
#include "registrationblock.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class BomConfig;
class DevUsers;
class FdExtModeWidget;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The wizard's parameters page: work modes, extended modes, tax systems, agent types, the
// registration number, the responsible user, the reason of the registration and the reasons
// for the change of registration data. The reasons on offer follow the device's state.
class RegConfigWidget : public QWidget
{
    Q_OBJECT

public:
    RegConfigWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~RegConfigWidget() override;

    // Fills the page from the device's registration data and its users.
    void setData(const RegistrationData& registration, DevUsers* users);
    RegistrationParams values() const;
    QString regNumber() const;
    // The text of the chosen responsible user.
    QString responsible() const;

    const QList<QCheckBox*>& workModeBoxes() const { return workModes; }
    const QMap<int, QCheckBox*>& taxSystemBoxes() const { return taxSystems; }
    // Empty when the device's document format has no agent types.
    const QList<QCheckBox*>& agentTypeBoxes() const { return agentTypes; }
    FdExtModeWidget* extModes() const { return extModeWidget; }
    QComboBox* responsibleBox() const { return users; }
    QComboBox* reasonBox() const { return reasons; }
    QLineEdit* regNumberEdit() const { return number; }
    QLineEdit* extReasonsEdit() const { return extReasons; }
    QAction* extReasonsAction() const { return extReasonsButton; }

signals:
    void prev();
    void next();

private slots:
    void onRegNumberEdited(const QString& text);
    void showExtReasons();

private:
    std::unique_ptr<BomConfig> config;
    QList<QCheckBox*> workModes;
    QList<QCheckBox*> agentTypes;
    QMap<int, QCheckBox*> taxSystems;
    FdExtModeWidget* extModeWidget;
    QComboBox* users;
    QComboBox* reasons;
    QLineEdit* number;
    QLineEdit* extReasons;
    QLabel* extReasonsCaption;
    QAction* extReasonsButton;
    RegistrationData registration;
    quint32 extReasonBits = 0;
};
