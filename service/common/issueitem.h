#pragma once

#include <QListWidgetItem>
#include <QString>

class QAbstractItemView;
class QTabWidget;
class QWidget;

// Levels of a validation issue; any other value is allowed and shows no icon.
enum IssueLevel { IssueInformation = 1, IssueWarning = 2, IssueCritical = 3 };

// One validation issue: a level shown as the message-box icon, a text, and a way back to
// the offending field.
class IssueItem : public QListWidgetItem
{
public:
    explicit IssueItem(int level, QListWidget* list = nullptr);
    IssueItem(const QString& text, int level, QListWidget* list = nullptr);

    QVariant data(int role) const override;
    // Brings the user to the cause of the issue.
    virtual void show() = 0;

    int level;
};

// An issue in a table of the goods window.
class GoodsIssueItem : public IssueItem
{
public:
    GoodsIssueItem(QAbstractItemView* view, int row, int column, int level, QListWidget* list = nullptr);
    GoodsIssueItem(QAbstractItemView* view, int row, int column, const QString& text, int level,
                   QListWidget* list = nullptr);

    void show() override;

    QAbstractItemView* view;
    int row;
    int column;
};

// An issue on a configuration page: either an input control or a table cell.
class DeviceIssueItem : public IssueItem
{
public:
    DeviceIssueItem(QTabWidget* tabs, QWidget* page, QWidget* field, int level, QListWidget* list = nullptr);
    DeviceIssueItem(QTabWidget* tabs, QWidget* page, QWidget* field, const QString& text, int level,
                    QListWidget* list = nullptr);
    DeviceIssueItem(QTabWidget* tabs, QWidget* page, QAbstractItemView* view, int row, int column, int level,
                    QListWidget* list = nullptr);
    DeviceIssueItem(QTabWidget* tabs, QWidget* page, QAbstractItemView* view, int row, int column, const QString& text,
                    int level, QListWidget* list = nullptr);

    void show() override;

    QTabWidget* tabs;
    QWidget* page;
    QWidget* field;
    QAbstractItemView* view;
    int row;
    int column;
};
