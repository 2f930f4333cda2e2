// The Auto layout command: the whole diagram laid out behind the busy overlay, then shown at 100 %.
#include "app/MainWindow.h"

#include "app/BusySpinnerWidget.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "diagram/scene/LayoutScene.h"
#include "ui_MainWindow.h"

#include <QPointer>

void MainWindow::on_actionAuto_layout_triggered()
{
    if (!m_scene || m_spinner->isActive())
        return;
    m_spinner->runDeferred([window = QPointer<MainWindow>(this)] {
        if (window)
            window->autoLayoutTask();
    },
                           {});
}

void MainWindow::autoLayoutTask()
{
    if (!m_scene)
        return;
    autoLayoutScene(m_scene);
    const QRectF rect = m_scene->itemsBoundingRect().adjusted(-100, -100, 100, 100);
    m_scene->setSceneRect(rect);
    ui->view->fitInView(rect, Qt::KeepAspectRatio);
    ui->view->setZoom(1.0);
}
