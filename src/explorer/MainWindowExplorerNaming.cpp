// Naming from the explorer: in-place renames of tree items.
#include "app/MainWindow.h"

void MainWindow::onProjectTreeItemChanged(QStandardItem* item)
{
    Q_UNUSED(item);
    // Not built yet: in-place renames are not taken over into the model until naming exists.
}
