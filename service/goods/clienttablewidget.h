#pragma once

#include "abstractclientwidget.h"

class InnItemDelegate;

// True for a contact a register accepts: an e-mail address (an "@" with a "." somewhere
// after it) or a phone number of digits only.
bool isValidContact(const QString& text);

// The clients (counterparties) page of the directory window: name, INN and contacts, edited
// in place and written to the database as each edit is finished.
class ClientTableWidget : public AbstractClientWidget
{
    Q_OBJECT

public:
    explicit ClientTableWidget(QWidget* parent = nullptr);

    // The contacts of every checked client, in ascending id order; the first invalid one is
    // reported and ends the check with false.
    bool validateContacts();

public slots:
    void newClient() override;
    void removeClients() override;
    void removeAll() override;
    void saveToFile() override;
    void loadFromFile() override;
    void qrcodeGenerate() override;

protected slots:
    void onPreviewQrCode(QPrinter* printer) override;

private:
    InnItemDelegate* innDelegate;
};
