#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLineEdit;

// One printed text block of the receipt: six lines of 22 characters in a fixed-pitch font,
// so that the lines look as they come out on the paper.
class DesignTextWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LineCount = 6;
    static constexpr int LineLength = 22;

    explicit DesignTextWidget(const QString& title, QWidget* parent = nullptr);

    // The six lines, first to last, empty ones included.
    QStringList lines() const;
    // Line i from element i (cut to the line length); lines past the list's end are cleared,
    // elements past the sixth are ignored.
    void setLines(const QStringList& lines);

    QList<QLineEdit*> edits;
};
