#pragma once

#include <QTableView>

// A table view whose cells can hold links: cells of a column painted by an
// ActionItemDelegate show their HTML text, the pointer turns into a pointing hand over a
// link, and a press and a release over the same link emit linkActivated() with its target.
// The owner installs the delegate for each link column and interprets the target.
class ActionTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ActionTableView(QWidget* parent = nullptr);
    ~ActionTableView() override;

signals:
    void linkActivated(const QString& link);
    void linkHovered(const QString& link);
    void linkUnhovered();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The target of the link at pos (viewport coordinates); empty when none.
    QString anchorAt(const QPoint& pos) const;
    void setHoveredLink(const QString& link);

    QString pressedLink;
    QString hoveredLink;
};
