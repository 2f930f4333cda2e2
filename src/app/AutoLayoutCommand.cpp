/*
 * Lays out the whole scene behind the busy overlay: run() queues layOut() as a deferred task, and
 * layOut() arranges the items and then refits the view to them.
 */
#include "app/AutoLayoutCommand.h"

#include "app/BusySpinnerWidget.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "diagram/scene/LayoutScene.h"

AutoLayoutCommand::AutoLayoutCommand(ERScene* scene, ERView* view, BusySpinnerWidget* spinner,
                                     QObject* parent)
    : QObject(parent), m_scene(scene), m_view(view), m_spinner(spinner)
{
}

void AutoLayoutCommand::run()
{
    if (!m_scene || m_spinner->isActive())
        return;
    m_spinner->runDeferred(
        [command = QPointer<AutoLayoutCommand>(this)] {
            // The task runs later from the event loop, when the command may already be gone.
            if (command)
                command->layOut();
        },
        {});
}

void AutoLayoutCommand::layOut()
{
    if (!m_scene)
        return;
    autoLayoutScene(m_scene);
    const QRectF rect = m_scene->itemsBoundingRect().adjusted(-100, -100, 100, 100);
    m_scene->setSceneRect(rect);
    m_view->fitInView(rect, Qt::KeepAspectRatio);
    // Comes after fitInView, whose scaling it replaces.
    m_view->setZoom(1.0);
}
