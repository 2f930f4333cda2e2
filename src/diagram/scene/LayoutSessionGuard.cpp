#include "diagram/scene/LayoutSessionGuard.h"

#include <QGraphicsScene>
#include <QGuiApplication>

LayoutSessionGuard::LayoutSessionGuard(QGraphicsScene* scene) : scene_(scene)
{
    if (scene) {
        const QList<QGraphicsView*> views = scene->views();
        for (QGraphicsView* view : views) {
            if (!view)
                continue;
            views_.append({view, view->viewportUpdateMode(), view->isInteractive()});
            view->setUpdatesEnabled(false);
            view->setInteractive(false);
            view->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
        }
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

LayoutSessionGuard::~LayoutSessionGuard()
{
    restore();
}

void LayoutSessionGuard::restore()
{
    if (restored_)
        return;
    restored_ = true;
    for (const FrozenView& frozen : views_) {
        if (!frozen.view)
            continue;
        frozen.view->setViewportUpdateMode(frozen.updateMode);
        frozen.view->setInteractive(frozen.interactive);
        frozen.view->setUpdatesEnabled(true);
        frozen.view->viewport()->update();
    }
    if (scene_)
        scene_->update(scene_->sceneRect());
    QGuiApplication::restoreOverrideCursor();
}
