#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QCheckBox;

// Picks the reasons for a change of the registration data (reg_reason_ext): one box per
// reason; the two boxes of a mode change (into a mode or out of it) exclude each other.
class RegExtReasonsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RegExtReasonsDialog(QWidget* parent = nullptr);

    // Box k is checked exactly when its reason's bit is set; of a pair, the later box wins.
    void setValue(quint32 bits);
    // The bits of the checked boxes.
    quint32 value() const;
    // The checked reasons as their numbers counted from 1: "1,32".
    QString text() const;

    const QList<QCheckBox*>& boxes() const { return checks; }
    const QList<QButtonGroup*>& pairs() const { return groups; }

private:
    QList<QCheckBox*> checks;
    QList<QButtonGroup*> groups;
};
