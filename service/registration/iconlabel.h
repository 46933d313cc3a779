#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

// A text with an optional icon beside it (a warning mark, say), hidden until an icon is set.
// The text is always plain text: organisation and device texts are never taken for markup.
class IconLabel : public QWidget
{
    Q_OBJECT

public:
    // iconPosition 1 puts the icon before the text, any other value after it.
    explicit IconLabel(int iconPosition, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Shows the icon with this pixmap.
    void setIcon(const QPixmap& pixmap);
    bool hasIcon() const;

    QLabel* textLabel() const { return label; }
    QLabel* iconLabel() const { return icon; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* label;
    QLabel* icon;
};
