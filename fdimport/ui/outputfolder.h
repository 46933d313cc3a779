#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The output folders of the two imports, kept in "settings.ini" of the tool's data folder
// under "path/output" (documents) and "notification/output" (notifications).
namespace outputfolder {

QString settingsPath();
// The stored folder of the key; the desktop folder when none is stored.
QString load(const QString& key);
// The folder chooser "Путь для выгрузки", starting at the edit's folder (the desktop when
// it is empty). A chosen folder goes into the edit and is stored at once.
void choose(QWidget* parent, QLineEdit* edit, const QString& key);
// True when the folder exists; otherwise the critical box "Путь для выгрузки не доступен".
bool check(QWidget* parent, const QString& folder);

} // namespace outputfolder
