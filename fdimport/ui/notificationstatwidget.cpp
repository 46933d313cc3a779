/*
 * Shows a notification import's progress in a grid of bold value labels and keeps the counters
 * behind them. setup must come first: it resets both counts and fills in the first number and the
 * total; start begins timing. nextNotification is called once per downloaded notification;
 * startConfirmation then rewinds the current number to the first, so nextConfirmation walks the
 * same numbers again. Both phases share one time estimate over 2 × total steps.
 */
#include "notificationstatwidget.h"

#include <QGridLayout>
#include <QLabel>

NotificationStatWidget::NotificationStatWidget(QWidget* parent) : QWidget(parent)
{
    // Each value label reads "n/a" until its first update.
    auto value = [this]() {
        auto* label = new QLabel(QStringLiteral("n/a"), this);
        label->setStyleSheet(QStringLiteral("font: bold"));
        return label;
    };
    firstValue = value();
    downloadValue = value();
    downloadsLeftValue = value();
    confirmValue = value();
    confirmationsLeftValue = value();
    timeLeftValue = value();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(new QLabel(QStringLiteral("Номер первого УМТ: "), this), 0, 0);
    grid->addWidget(firstValue, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Обрабатываемый УМТ: "), this), 1, 0);
    grid->addWidget(downloadValue, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Осталось УМТ: "), this), 1, 2);
    grid->addWidget(downloadsLeftValue, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Подтверждение УМТ: "), this), 2, 0);
    grid->addWidget(confirmValue, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Осталось УМТ: "), this), 2, 2);
    grid->addWidget(confirmationsLeftValue, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Осталось времени: "), this), 3, 2);
    grid->addWidget(timeLeftValue, 3, 3);
}

void NotificationStatWidget::setup(int firstNumber, int totalCount)
{
    downloaded = 0;
    confirmed = 0;
    // The confirmation labels are left untouched here and keep whatever they showed before.
    first = current = firstNumber;
    total = totalCount;
    firstValue->setText(QString::number(first));
    downloadValue->setText(QString::number(first));
    downloadsLeftValue->setText(QString::number(total));
}

void NotificationStatWidget::start()
{
    time.start();
}

void NotificationStatWidget::startConfirmation()
{
    current = first;
}

void NotificationStatWidget::nextNotification()
{
    // The shown number is the one being handled before the counter advances: with first 100 and
    // total 5, the first call shows 100 and 4 left.
    downloadValue->setText(QString::number(current));
    ++current;
    ++downloaded;
    downloadsLeftValue->setText(QString::number(total - downloaded));
    showTimeLeft();
}

void NotificationStatWidget::nextConfirmation()
{
    confirmValue->setText(QString::number(current));
    ++current;
    ++confirmed;
    confirmationsLeftValue->setText(QString::number(total - confirmed));
    showTimeLeft();
}

void NotificationStatWidget::showTimeLeft()
{
    time.step();
    // Done and left span both phases: with total 10, all 10 downloaded and 2 confirmed gives 12
    // done and 8 left.
    timeLeftValue->setText(clockText(time.remainingMs(downloaded + confirmed, 2 * total - downloaded - confirmed)));
}
