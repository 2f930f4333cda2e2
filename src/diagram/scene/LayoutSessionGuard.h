#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QPointer>

class QGraphicsScene;

// Freezes every view of a scene and shows the wait cursor while a layout moves its items; with
// `quietIndex`, the scene's item index is switched off too (every route change would otherwise refile
// the edge in it) and rebuilt once by restore(). restore() (also run by the destructor) undoes it all
// once.
class LayoutSessionGuard {
public:
    explicit LayoutSessionGuard(QGraphicsScene* scene, bool quietIndex = true);
    ~LayoutSessionGuard();

    LayoutSessionGuard(const LayoutSessionGuard&) = delete;
    LayoutSessionGuard& operator=(const LayoutSessionGuard&) = delete;

    void restore();

private:
    struct FrozenView {
        QPointer<QGraphicsView> view;
        QGraphicsView::ViewportUpdateMode updateMode = QGraphicsView::MinimalViewportUpdate;
        bool interactive = true;
    };

    QPointer<QGraphicsScene> scene_;
    QGraphicsScene::ItemIndexMethod index_ = QGraphicsScene::BspTreeIndex;
    bool indexPaused_ = false;
    QList<FrozenView> views_;
    bool restored_ = false;
};
