#include "ui/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Kit {

bool installQtTexts(QCoreApplication &app)
{
    // The last installed translator is asked first: the program's own
    // texts go over Qt's.
    auto *qt = new QTranslator(&app);
    const bool found = qt->load(QLocale(QLocale::Portuguese, QLocale::Portugal), QStringLiteral("qt"),
                                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto *own = new QTranslator(&app);
    if (own->load(QStringLiteral(":/translations/qt_texts_pt_PT.qm")))
        QCoreApplication::installTranslator(own);
    else
        delete own;
    return found;
}

} // namespace Kit
