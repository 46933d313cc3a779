#pragma once

#include "model/bomconfig.h"

#include <QString>
#include <QWidget>

#include <memory>

class QFormLayout;
class QGroupBox;

// A titled box of form rows that depend on the device model: the boxes of the general and
// marking pages. The box keeps its own model bundle; rebuild makes the rows anew for another
// model (values are not kept: the caller sets them again).
class OptionBox : public QWidget
{
    Q_OBJECT

public:
    ~OptionBox() override;

    void rebuild(int major, int minor, int build, int country, int ffdVersion);

protected:
    OptionBox(const QString& title, int major, int minor, int build, int country, int ffdVersion, QWidget* parent);

    // Adds the rows for the current bundle; the subclass's constructor calls it once.
    virtual void buildRows() = 0;
    // Forgets the controls of the rows before rebuild deletes them.
    virtual void forgetRows() = 0;

    std::unique_ptr<BomConfig> config;
    QGroupBox* group;
    QFormLayout* form;
};
