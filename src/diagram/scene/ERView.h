#pragma once

#include <QByteArray>
#include <QGraphicsView>
#include <QPointF>
#include <QRectF>

class QGraphicsScene;

// The widget that shows the diagram scene: zoom between its limits, middle-button panning, the five
// tool-mode flags with their cursor, and clicks, moves, Escape and explorer drops reported as signals.
class ERView : public QGraphicsView {
    Q_OBJECT

public:
    explicit ERView(QWidget* parent = nullptr);
    explicit ERView(QGraphicsScene* scene, QWidget* parent = nullptr);
    ~ERView() override;

    void setAddTableMode(bool on);
    void setAddViewMode(bool on);
    void setAddRelationshipMode(bool on);
    void setAddTextMode(bool on);
    void setAddGroupMode(bool on);
    bool addTableMode() const { return m_addTableMode; }
    bool addViewMode() const { return m_addViewMode; }
    bool addRelationshipMode() const { return m_addRelationshipMode; }
    bool addTextMode() const { return m_addTextMode; }
    bool addGroupMode() const { return m_addGroupMode; }
    bool isAnyToolModeActive() const;

    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    double zoom() const { return m_zoom; }

    void updateToolCursor();
    void applyZoom();
    void zoomBy(double factor);

signals:
    void sceneClicked(QPointF scenePos, Qt::MouseButton button);
    void sceneMouseMoved(QPointF scenePos);
    void zoomChanged(double value);
    void escapePressed();
    void explorerDropRequested(QByteArray payload, QPointF scenePos);

public slots:
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void fitAll();
    // Fits `rect` keeping its aspect ratio and, like fitAll, takes the zoom factor from the fitted
    // transform (not clamped) and emits zoomChanged. Nothing for a rectangle without area.
    void fitRect(const QRectF& rect);
    void setZoom(double z);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;

private:
    void init();
    double clampZoom(double z) const;
    // True while the scene's focus item is an in-place editor that takes typing.
    bool editorHasFocus() const;

    double m_zoom = 1.0;
    bool m_addTableMode = false;
    bool m_addViewMode = false;
    bool m_addRelationshipMode = false;
    bool m_addTextMode = false;
    bool m_addGroupMode = false;
    double m_minZoom = 0.1;
    double m_maxZoom = 4.0;
    double m_wheelZoomBase = 1.0015;
};
