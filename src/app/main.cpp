#include "app/AppStartup.h"
#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Also registered when the program loads; a second registration changes nothing.
    Q_INIT_RESOURCE(resources);
    prepareApplication();

    // The window goes before the application object; arguments are left to QApplication alone.
    int result = 0;
    {
        MainWindow window;
        window.show();
        result = QApplication::exec();
    }
    return result;
}
