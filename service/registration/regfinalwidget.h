#pragma once

#include "registrationblock.h"

#include <QString>
#include <QWidget>

#include <memory>

class BomConfig;
class DeviceParams;
class QTextEdit;

// The wizard's summary page: the stored organisation and OFD data and the registration
// parameters, and the last check of the registration number before anything is sent.
class RegFinalWidget : public QWidget
{
    Q_OBJECT

public:
    RegFinalWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~RegFinalWidget() override;

    // Keeps the stored configuration's serial number and organisation INN and shows its data.
    void setData(DeviceParams* stored);
    // Shows the parameters below the organisation data, in place of earlier ones.
    void setSummary(uint fdMode, uint fdExtMode, uint taxcode, uint userNumber, uint agents, uint regReason,
                    uint regReasonExt, const QString& regNumber, const QString& responsible);

    QTextEdit* view() const { return text; }
    // The values of the latest setSummary.
    const RegistrationParams& params() const { return summary; }
    QString regNumber() const { return number; }

signals:
    void prev();
    void start();

private slots:
    void validate();

private:
    void render();

    std::unique_ptr<BomConfig> config;
    QTextEdit* text;
    QString serial;
    QString inn;
    QString organisationTable;
    QString parametersTable;
    RegistrationParams summary;
    QString number;
};
