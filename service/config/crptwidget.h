#pragma once

#include "model/bomconfig.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QSpinBox;

// "Подключение ОИСМ" of the OFD page: the marking server and the OKP server the device
// reaches.
class CrptWidget : public QWidget
{
    Q_OBJECT

public:
    CrptWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    QLineEdit* oismServerEdit;
    QSpinBox* oismPortSpin;
    QSpinBox* oismTimerSpin;
    QLineEdit* okpServerEdit;
    QSpinBox* okpPortSpin;

private:
    std::shared_ptr<BomConfig> config;
};
