/*
 * Shows the two application preferences as checkboxes, each in its own group box, above OK and
 * Cancel. The constructor leaves both boxes unchecked, so loadSettings() must be called before
 * showing the dialog. OK writes both boxes back through NetworkSettings and UploadSettings and
 * then accepts. Cancel stores nothing.
 */
#include "settingsdialog.h"

#include "networksettings.h"
#include "uploadsettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent),
      skipPingBox(new QCheckBox(QStringLiteral("Работать без ping"))),
      rebootBox(new QCheckBox(QStringLiteral("Перезагрузка ККТ после выгрузки настроек")))
{
    auto* networkGroup = new QGroupBox(QStringLiteral("Сетевые настройки"), this);
    auto* networkLayout = new QGridLayout(networkGroup);
    networkLayout->addWidget(skipPingBox, 0, 0);

    auto* uploadGroup = new QGroupBox(QStringLiteral("Настойки выгрузки"), this);
    auto* uploadLayout = new QGridLayout(uploadGroup);
    uploadLayout->addWidget(rebootBox, 0, 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // onAccept stores the settings before accept(), so they are saved by the time the dialog's
    // result is seen.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::onAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(networkGroup);
    layout->addWidget(uploadGroup);
    // The stretch takes up the spare height and keeps the button box at the bottom of the 640 by
    // 320 window.
    layout->addStretch(1);
    layout->addWidget(buttons, 0, Qt::AlignBottom);

    setWindowTitle(QStringLiteral("Настройки приложения"));
    resize(640, 320);
}

void SettingsDialog::loadSettings()
{
    skipPingBox->setChecked(NetworkSettings::skipPing());
    rebootBox->setChecked(UploadSettings::rebootAfterUploadConfig());
}

void SettingsDialog::onAccept()
{
    NetworkSettings::setSkipPing(skipPingBox->isChecked());
    UploadSettings::setRebootAfterUploadConfig(rebootBox->isChecked());
    accept();
}
