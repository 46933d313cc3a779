#pragma once

#include "model/bomconfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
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
    OptionBox(const QString& title, int major, int minor, int build, int country, int ffdVersion,
              QWidget* parent);

    // Adds the rows for the current bundle; the subclass's constructor calls it once.
    virtual void buildRows() = 0;
    // Forgets the controls of the rows before rebuild deletes them.
    virtual void forgetRows() = 0;

    std::unique_ptr<BomConfig> config;
    QGroupBox* group;
    QFormLayout* form;
};

// One check box per name of the model's list; bit i of the mask belongs to name i.
class CheckListBox : public OptionBox
{
    Q_OBJECT

public:
    int mask() const;

    // The check boxes in row order.
    QList<QCheckBox*> checks;

protected:
    using OptionBox::OptionBox;

    virtual QStringList names() const = 0;
    void setMaskBits(quint32 mask);
    void buildRows() override;
    void forgetRows() override;
};
