#pragma once

#include <QDialog>
#include <QList>

class BomAgent;
class QComboBox;
class QLineEdit;

// Adds or edits one payment agent: its type and ten texts, the fields its type does not use
// disabled (they keep and save their texts), both taxpayer numbers checked before saving.
class AgentDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AgentDialog(QWidget* parent = nullptr);

    // Shows the stored agent with that id; an agent that does not load leaves the dialog
    // as it is.
    void load(qint64 id);

    QComboBox* typeBox() const { return type; }
    // The line edits in table order: operator name, INN, address, phone, reception phone,
    // agent phone, agent operation, supplier name, phone, INN.
    const QList<QLineEdit*>& lineEdits() const { return edits; }

public slots:
    void validate();
    void save();
    void onChangeAgentType(int index);

private:
    BomAgent* agent;
    QComboBox* type;
    QList<QLineEdit*> edits;
};
