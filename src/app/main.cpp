#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    QApplication::setOrganizationName(QStringLiteral("Brisvane"));
    QApplication::setApplicationName(QStringLiteral("tessvar"));
    QApplication::setApplicationVersion(QStringLiteral(TESSVAR_VERSION));

    // The main window is not built yet; say so instead of opening an empty window.
    QTextStream(stdout) << "tessvar " << QApplication::applicationVersion()
                        << ": the main window is not built yet.\n";
    return 0;
}
