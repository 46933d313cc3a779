/*
 * Loads and installs Qt's Russian translation, and warns at most once per process when it cannot.
 */
#include "qttranslation.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <atomic>

bool installQtTranslation(QCoreApplication& app, const QString& folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::location(QLibraryInfo::TranslationsPath) : folder;
    // The translator is parented to the application so it lives as long as the application; it is
    // deleted at once on failure.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), from) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    static std::atomic_bool told{false};
    if (!told.exchange(true))
        VLOG_WARNING(QStringLiteral("Qt translation qtbase_ru not found in %1: Qt's own texts stay English").arg(from));
    return false;
}
