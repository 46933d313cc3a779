#pragma once

#include <QString>

class QCoreApplication;

// The programs speak Russian whatever the system locale, Qt's own texts included: the
// standard buttons of message boxes ("Да", "Нет", "Отмена"), the labels of file dialogs and
// the console tool's help ("Использование:", "Параметры:"). Installs Qt's Russian
// translation "qtbase_ru" from `folder` (by default Qt's translations folder) before the
// first window, box or help text. Dates and numbers keep the system locale.
// False when the file cannot be loaded: that is logged once per process and the program
// goes on with Qt's English texts.
bool installQtTranslation(QCoreApplication& app, const QString& folder = QString());
