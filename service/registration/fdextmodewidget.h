#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class BomConfig;
class QCheckBox;

// The group "Расширенные режимы": one check box per extended mode of the fiscal drive. The
// device's model decides how many modes there are and where they sit in the device byte.
class FdExtModeWidget : public QWidget
{
    Q_OBJECT

public:
    FdExtModeWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~FdExtModeWidget() override;

    // Box i is checked exactly when mode bit i of the device byte is set.
    void setValue(uchar deviceBits);
    // The checked modes as a device byte.
    uchar value() const;

    const QList<QCheckBox*>& boxes() const { return checks; }

private:
    std::unique_ptr<BomConfig> config;
    QList<QCheckBox*> checks;
};
