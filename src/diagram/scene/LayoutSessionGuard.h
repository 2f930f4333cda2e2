#pragma once

#include <QGraphicsView>
#include <QList>
#include <QPointer>

class QGraphicsScene;

// Freezes every view of a scene and shows the wait cursor while a layout moves its items; restore()
// (also run by the destructor) undoes it once.
class LayoutSessionGuard {
public:
    explicit LayoutSessionGuard(QGraphicsScene* scene);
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
    QList<FrozenView> views_;
    bool restored_ = false;
};
