#pragma once

#include <QMainWindow>

class BomOrganization;
class QLineEdit;
class QTabWidget;

// The card of one stored organisation: its name and taxpayer id. The taxpayer id is
// read-only while devices are registered to the organisation.
class OrgWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit OrgWindow(QWidget* parent = nullptr);

    // Shows the window with the organisation of that id.
    void show(qlonglong id);

    QLineEdit* nameEdit;
    QLineEdit* innEdit;

public slots:
    void save();

private:
    BomOrganization* organization;
    QTabWidget* tabs;
};
