/*
 * Switches Qt's own texts to Simplified Chinese once per process and remembers whether Qt's
 * translation file could be loaded.
 */
#include "adapters/chinesetexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installChineseTexts() {
    static bool installed = false;
    static bool loaded = false;
    if (installed)
        return loaded;
    installed = true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Parented to the application object, which owns the translator once installed; a failed load
    // deletes it at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    loaded = translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}
