/*
 * Hosts the agents and clients pages in tabs under one tool bar and sends each tool-bar action to
 * whichever page is visible. The resources the icons need are registered once before any icon is
 * used, and every action goes through one CommitGate. Each slot asks the tab widget for its
 * current page and calls that page's virtual operation.
 */
#include "clienttablewindow.h"

#include "agenttablewidget.h"
#include "clienttablewidget.h"
#include "common/commonicons.h"
#include "journal/journalsupport.h"
#include "widgets/commitgate.h"

#include <QIcon>
#include <QTabWidget>
#include <QToolBar>

void initDirectoryIcons()
{
    // The resources live in static libraries: nothing pulls them in unless asked.
    static const bool done = [] {
        Q_INIT_RESOURCE(directory);
        initJournalIcons(); // ":/icons/save"
        initCommonIcons();  // ":/icons/delete_table"
        return true;
    }();
    Q_UNUSED(done)
}

ClientTableWindow::ClientTableWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags),
      clients(new ClientTableWidget),
      agents(new AgentTableWidget),
      tabWidget(new QTabWidget(this))
{
    initDirectoryIcons();
    setCentralWidget(tabWidget);
    // Adding the pages to the tabs gives them their parent; the agents tab comes first and is the
    // one shown at start.
    tabWidget->addTab(agents, QStringLiteral("Агенты"));
    tabWidget->addTab(clients, QStringLiteral("Контрагенты"));

    auto* bar = addToolBar(QStringLiteral("Агенты, контрагенты"));
    bar->setIconSize(QSize(40, 40));
    // The clients page is edited in place: every action takes what an open cell editor holds.
    auto* gate = new CommitGate(this);
    // Each action takes its icon from a resource path and its label from UTF-8 text, and calls the
    // window's own slot.
    const auto add = [this, bar, gate](const char* icon, const char* text, void (ClientTableWindow::*slot)()) {
        gate->addAction(bar, QIcon(QString::fromLatin1(icon)), QString::fromUtf8(text), this, slot);
    };
    add(":/icons/user_add_40", "Добавить", &ClientTableWindow::onNewClient);
    add(":/icons/delete_old", "Удалить", &ClientTableWindow::onRemoveClients);
    bar->addSeparator();
    add(":/icons/save", "Сохранить в файл", &ClientTableWindow::onFileSave);
    add(":/icons/open_folder", "Загрузить из файла", &ClientTableWindow::onFileLoad);
    bar->addSeparator();
    add(":/icons/delete_table", "Удалить все", &ClientTableWindow::onRemoveAll);
    bar->addSeparator();
    add(":/icons/qrcode", "Генерация QR-кодов", &ClientTableWindow::onQrcodeGenerate);

    resize(640, 480);
    setWindowTitle(QStringLiteral("Агенты, контрагенты"));
}

AbstractClientWidget* ClientTableWindow::currentPage() const
{
    // A current widget that is not a page, or no tab at all, gives null, and each slot then does
    // nothing.
    return qobject_cast<AbstractClientWidget*>(tabWidget->currentWidget());
}

void ClientTableWindow::onNewClient()
{
    if (AbstractClientWidget* page = currentPage())
        page->newClient();
}

void ClientTableWindow::onRemoveClients()
{
    if (AbstractClientWidget* page = currentPage())
        page->removeClients();
}

void ClientTableWindow::onRemoveAll()
{
    if (AbstractClientWidget* page = currentPage())
        page->removeAll();
}

void ClientTableWindow::onFileSave()
{
    if (AbstractClientWidget* page = currentPage())
        page->saveToFile();
}

void ClientTableWindow::onFileLoad()
{
    if (AbstractClientWidget* page = currentPage())
        page->loadFromFile();
}

void ClientTableWindow::onQrcodeGenerate()
{
    if (AbstractClientWidget* page = currentPage())
        page->qrcodeGenerate();
}
