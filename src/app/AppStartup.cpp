// Start-up steps of the application object, kept out of main() so that tests can run them.
#include "app/AppStartup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

QStringList applicationFontFiles()
{
    return {
        QStringLiteral(":/fonts/resources/fonts/Lato-Regular.ttf"),
        QStringLiteral(":/fonts/resources/fonts/Lato-Semibold.ttf"),
        QStringLiteral(":/fonts/resources/fonts/JetBrainsMono-Regular.ttf"),
        QStringLiteral(":/fonts/resources/fonts/Hack-Regular.ttf"),
        QStringLiteral(":/fonts/resources/fonts/NotoSerif-Regular.ttf"),
    };
}

QString registerApplicationFonts(const QStringList& files)
{
    QString family;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int id = QFontDatabase::addApplicationFont(files.at(i));
        if (id == -1)
            continue;
        if (i == 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.first();
        }
    }
    return family;
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvane"));
    QCoreApplication::setApplicationName(QStringLiteral("tessvar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSVAR_VERSION));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/resources/images/quorlin-icon.png")));
    const QString family = registerApplicationFonts(applicationFontFiles());
    if (!family.isEmpty())
        QApplication::setFont(QFont(family, 10));
}
