#pragma once

#include "abstractclientwidget.h"

#include <QModelIndex>

class AgentDescriptionDelegate;
class AgentDialog;
class ComboBoxItemDelegate;
class ReadOnlyProxyModel;

// The agents page of the directory window: type, operator name, operator INN and the other
// details in one rich-text cell; agents are added and edited in AgentDialog only.
class AgentTableWidget : public AbstractClientWidget
{
    Q_OBJECT

public:
    explicit AgentTableWidget(QWidget* parent = nullptr);

public slots:
    void newClient() override;
    void removeClients() override;
    void removeAll() override;
    void saveToFile() override;
    void loadFromFile() override;

protected slots:
    void onPreviewQrCode(QPrinter* printer) override;

private slots:
    void onEditAgent(const QModelIndex& index);

private:
    // Runs the dialog centred on the page's window; true when it was accepted.
    void runDialog(AgentDialog& dialog);

    ReadOnlyProxyModel* readOnly;
    AgentDescriptionDelegate* details;
    ComboBoxItemDelegate* types;
};
