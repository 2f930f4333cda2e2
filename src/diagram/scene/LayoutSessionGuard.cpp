/*
 * Freezes a scene's views and shows the wait cursor for the length of a layout, and can switch the
 * scene's item index off as well. The constructor records each setting it changes, and restore()
 * puts them back, called either directly or by the destructor on an early exit.
 */
#include "diagram/scene/LayoutSessionGuard.h"

#include <QGraphicsScene>
#include <QGuiApplication>

LayoutSessionGuard::LayoutSessionGuard(QGraphicsScene* scene, bool quietIndex) : scene_(scene)
{
    if (scene && quietIndex && scene->itemIndexMethod() != QGraphicsScene::NoIndex) {
        index_ = scene->itemIndexMethod();
        indexPaused_ = true;
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }
    if (scene) {
        const QList<QGraphicsView*> views = scene->views();
        for (QGraphicsView* view : views) {
            if (!view)
                continue;
            // The mode and interactivity are read before the lines below overwrite them.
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
    // Override cursors form a stack, so a second run, such as the destructor's after an explicit
    // call, would pop a cursor set elsewhere.
    restored_ = true;
    if (scene_ && indexPaused_)
        scene_->setItemIndexMethod(index_);
    for (const FrozenView& frozen : views_) {
        if (!frozen.view)
            continue;
        frozen.view->setViewportUpdateMode(frozen.updateMode);
        frozen.view->setInteractive(frozen.interactive);
        frozen.view->setUpdatesEnabled(true);
        // A widget ignores update() while its updates are disabled, so this has to follow
        // setUpdatesEnabled(true).
        frozen.view->viewport()->update();
    }
    if (scene_)
        scene_->update(scene_->sceneRect());
    QGuiApplication::restoreOverrideCursor();
}
