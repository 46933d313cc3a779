#pragma once

#include <QPixmap>
#include <QTableView>

class QAbstractButton;

// A table view whose top-left corner button is a check box that stands for "all rows":
// a click flips it and announces the new state; the view itself selects nothing.
class CornerTableView : public QTableView
{
    Q_OBJECT

public:
    explicit CornerTableView(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A check box as the current style draws it, the size of its indicator.
    static QPixmap checkBoxPixmap(bool checked);

signals:
    void cornerStateChanged(bool state);

private slots:
    void onCornerButtonClicked();

private:
    bool state;
    QAbstractButton* cornerButton;
};
