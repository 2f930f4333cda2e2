// Selection mirroring between the explorer tree and the canvas.
#include "app/MainWindow.h"

void MainWindow::onProjectTreeSelectionChanged()
{
    // Not built yet: the tree's selection does not reach the canvas until selection mirroring exists.
}
