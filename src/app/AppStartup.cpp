// Start-up steps of the application object, kept out of main() so that tests can run them.
#include "app/AppStartup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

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
#ifdef Q_OS_UNIX
    // Past the file-size limit a write must fail (EFBIG) and the save say so; the signal's default
    // action would end the program with the unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvane"));
    QCoreApplication::setApplicationName(QStringLiteral("tessvar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSVAR_VERSION));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/resources/images/quorlin-icon.png")));
    const QString family = registerApplicationFonts(applicationFontFiles());
    if (!family.isEmpty())
        QApplication::setFont(QFont(family, 10));
}
