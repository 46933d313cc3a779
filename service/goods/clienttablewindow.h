#pragma once

#include <QMainWindow>

class AbstractClientWidget;
class AgentTableWidget;
class ClientTableWidget;
class QTabWidget;

// Registers the tool-bar icons of this library (":/icons/user_add_40", ":/icons/delete_old",
// ":/icons/open_folder", ":/icons/delete_table", ":/icons/qrcode") and the shift journal's
// ":/icons/save"; any window of the program may use them once this ran.
void initDirectoryIcons();

// The agents and clients directories, one tab each; the tool bar acts on the visible one.
// The opener sets delete-on-close and window modality and shows it.
class ClientTableWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ClientTableWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    AgentTableWidget* agentsPage() const { return agents; }
    ClientTableWidget* clientsPage() const { return clients; }
    QTabWidget* tabs() const { return tabWidget; }

private slots:
    void onNewClient();
    void onRemoveClients();
    void onRemoveAll();
    void onFileSave();
    void onFileLoad();
    void onQrcodeGenerate();

private:
    AbstractClientWidget* currentPage() const;

    ClientTableWidget* clients;
    AgentTableWidget* agents;
    QTabWidget* tabWidget;
};
