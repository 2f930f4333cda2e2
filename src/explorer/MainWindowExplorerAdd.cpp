// The explorer's add commands.
#include "app/MainWindow.h"

void MainWindow::showExplorerAddMenu()
{
    // Not built yet: the add menu comes with the explorer commands.
}
