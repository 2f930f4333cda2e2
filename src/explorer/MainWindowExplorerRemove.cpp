// Removing from the explorer.
#include "app/MainWindow.h"

void MainWindow::removeExplorerSelection()
{
    // Not built yet: removal comes with the explorer commands.
}
