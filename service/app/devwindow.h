#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

class BomConfig;
class DeviceCard;
class QLabel;
class QPushButton;
class QTabWidget;

// The card of one stored device: its serial number, firmware, organisation, address and
// comment, and the buttons that open its configuration, goods, shift journal and tools.
// The address and the comment are changed through their links.
class DeviceDataProvider;

class DevWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DevWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DevWindow() override;

    // The shown device's id; -1 before a card was loaded.
    qint64 deviceId() const;

    // The address and comment links as shown: escaped text, or the placeholder link.
    static QString addressLink(const QString& address);
    static QString commentLink(const QString& comment);

    QLabel* serialLabel;
    QLabel* versionLabel;
    QLabel* orgLabel;
    QLabel* addressLabel;
    QLabel* commentLabel;
    QPushButton* configButton;
    QPushButton* goodsButton;
    QPushButton* logButton;
    QPushButton* toolsButton;

public slots:
    // Shows the window with the device of that id; closes it when the card cannot be loaded.
    void show(qlonglong id);

private slots:
    void showConfig();
    void showGoods();
    void showOperLog();
    void showUtils();
    void onChangeIpAddr(QString link);
    void onChangeComment(QString link);

private:
    bool loadCard(qlonglong id);
    // Places a working window of this device: parented here, deleted on close, window-modal,
    // 32 pixels right of and below this window.
    void placeChild(QWidget* child);

    QTabWidget* tabs;
    std::unique_ptr<DeviceCard> card;
    // Cloud data of the shown device (its stored profile); a child of the window.
    DeviceDataProvider* dataProvider = nullptr;
    std::unique_ptr<BomConfig> bomConfig;
};
