/*
 * Shows a document download's progress in four labels and keeps the counters that drive them.
 * setRange must be called before a run to reset the count and fill in the first document; start
 * begins timing; each nextDocument call marks one document as read.
 */
#include "statwidget.h"

#include <QGridLayout>
#include <QLabel>

StatWidget::StatWidget(QWidget* parent)
    : QWidget(parent),
      importValue(new QLabel(QStringLiteral("n/a"), this)),
      leftValue(new QLabel(QStringLiteral("n/a"), this)),
      elapsedValue(new QLabel(QStringLiteral("n/a"), this)),
      remainingValue(new QLabel(QStringLiteral("n/a"), this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(new QLabel(QStringLiteral("Импорт ФД: "), this), 0, 0);
    grid->addWidget(importValue, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Осталось ФД: "), this), 0, 2);
    grid->addWidget(leftValue, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Прошло времени: "), this), 1, 0);
    grid->addWidget(elapsedValue, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Осталось времени: "), this), 1, 2);
    grid->addWidget(remainingValue, 1, 3);
}

void StatWidget::setRange(uint first, uint last)
{
    done = 0;
    current = first;
    // The range is inclusive: first 5 and last 9 give 5 documents.
    rangeCount = qint64(last) - qint64(first) + 1;
    importValue->setText(QString::number(first));
    // At the start this shows last − first (4 in that example), counting the document about to be
    // read as already under way.
    leftValue->setText(QString::number(qint64(last) - qint64(first)));
}

void StatWidget::start()
{
    time.start();
}

void StatWidget::nextDocument()
{
    // The number is shown before current advances, so the first call shows the first document.
    importValue->setText(QString::number(current));
    ++current;
    ++done;
    // After the first of 5 documents, this shows 4.
    leftValue->setText(QString::number(rangeCount - done));
    time.step();
    elapsedValue->setText(clockText(time.elapsedMs()));
    remainingValue->setText(clockText(time.remainingMs(done, rangeCount - done)));
}
