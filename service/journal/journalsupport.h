#pragma once

#include <QString>

#include <functional>

class QFormLayout;
class QWidget;

// What the two windows of the shift journal share.

// Registers the toolbar icons kept in this library (":/icons/download", ":/icons/save");
// called by each window before it builds its toolbar.
void initJournalIcons();

// Both windows of the shift journal save their CSV files alike: the user picks the file in
// the save dialog ("Имя файла для выгрузки", CSV files); a cancelled dialog writes nothing,
// and a file that cannot be written is reported with its name and the reason, the previous
// file left as it was. `write` writes the chosen file and gives the reason of a failure.
void exportShiftCsv(QWidget* parent, const std::function<bool(const QString& path, QString* error)>& write);

// The frame of the shift window's panels: an untitled group box filling the panel without
// margins; the panel puts its rows into the returned form.
QFormLayout* panelForm(QWidget* panel);
