/*
 * Shows the scene and turns mouse, key and drag input into zooming, panning and signals in scene
 * coordinates. It creates no items itself: clicks and explorer drops are only reported, and the
 * tool modes affect just the cursor and the Escape key. m_zoom mirrors the scale of the view's
 * transform, so code that changes one must update the other. While a text editor in the scene has
 * the focus, Tab goes to it instead of moving the focus between widgets.
 */
#include "diagram/scene/ERView.h"

#include "diagram/items/SingleLineTextItem.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The project explorer writes the same format for its drags of tables and views.
const QString ExplorerDragFormat = QStringLiteral("application/x-tessvar-explorer");

// Rounds to the nearest pixel, so (10.6, 20.4) becomes (11, 20); mapToScene takes a whole point.
QPoint wholePixel(QPointF pos)
{
    return pos.toPoint();
}

// The middle button pans through the base class's hand drag, which only reacts to the left button.
QMouseEvent leftButtonTwin(const QMouseEvent* event, QEvent::Type type)
{
    const QPointF pos = wholePixel(event->position());
    // The held buttons are those after the event: the left one for a press, none for a release.
    return QMouseEvent(type, pos, event->scenePosition(), event->globalPosition(), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, event->modifiers(),
                       QPointingDevice::primaryPointingDevice());
}

// Shift+Tab usually arrives as Key_Backtab, hence the second key.
bool isTabKeyEvent(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text() == QLatin1String("\t");
}

} // namespace

ERView::ERView(QWidget* parent) : QGraphicsView(parent)
{
    init();
}

ERView::ERView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent)
{
    init();
}

ERView::~ERView() = default;

void ERView::init()
{
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setDragMode(QGraphicsView::RubberBandDrag);
    // Keeps the scene point under the pointer in place when the scale changes, so Ctrl and wheel
    // zoom towards the pointer.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    applyZoom();
}

// The modes are independent flags: switching one on leaves the others as they are, and the cross
// cursor stays until the last one is off.
void ERView::setAddTableMode(bool on)
{
    m_addTableMode = on;
    updateToolCursor();
}

void ERView::setAddViewMode(bool on)
{
    m_addViewMode = on;
    updateToolCursor();
}

void ERView::setAddRelationshipMode(bool on)
{
    m_addRelationshipMode = on;
    updateToolCursor();
}

void ERView::setAddTextMode(bool on)
{
    m_addTextMode = on;
    updateToolCursor();
}

void ERView::setAddGroupMode(bool on)
{
    m_addGroupMode = on;
    updateToolCursor();
}

bool ERView::isAnyToolModeActive() const
{
    return m_addTableMode || m_addViewMode || m_addRelationshipMode || m_addTextMode || m_addGroupMode;
}

void ERView::updateToolCursor()
{
    if (isAnyToolModeActive()) {
        setCursor(Qt::CrossCursor);
        // The pointer is over the viewport, and a cursor set there would hide the view's own, so
        // both are kept alike.
        viewport()->setCursor(Qt::CrossCursor);
    } else {
        unsetCursor();
        viewport()->unsetCursor();
    }
}

double ERView::clampZoom(double z) const
{
    return std::clamp(z, m_minZoom, m_maxZoom);
}

void ERView::applyZoom()
{
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

void ERView::setZoom(double z)
{
    m_zoom = clampZoom(z);
    applyZoom();
    emit zoomChanged(m_zoom);
}

void ERView::zoomBy(double factor)
{
    m_zoom = clampZoom(m_zoom * factor);
    emit zoomChanged(m_zoom);
    applyZoom();
}

void ERView::zoomIn()
{
    // 1.25 and 0.8 are reciprocal: one step in and one step out restore the zoom, unless a limit
    // cut one of them short.
    zoomBy(1.25);
}

void ERView::zoomOut()
{
    zoomBy(0.8);
}

void ERView::resetZoom()
{
    setZoom(1.0);
}

void ERView::fitAll()
{
    if (!scene() || scene()->items().isEmpty())
        return;
    // Leaves a margin of 40 scene units on each side: items covering 200 by 100 are fitted as 280
    // by 180.
    const QRectF r = scene()->itemsBoundingRect().adjusted(-40, -40, 40, 40);
    if (r.width() <= 0.0 || r.height() <= 0.0)
        return;
    fitInView(r, Qt::KeepAspectRatio);
    // Not clamped: a small diagram may fit at more than the largest zoom; the next zoom step brings it back.
    m_zoom = transform().m11();
    emit zoomChanged(m_zoom);
}

void ERView::fitRect(const QRectF& rect)
{
    // Written as negated comparisons so that a NaN size is refused as well as an empty one.
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return;
    fitInView(rect, Qt::KeepAspectRatio);
    // fitInView replaces the transform, so the zoom is read back from it; otherwise the next step
    // would start from the old value. With the aspect ratio kept, the horizontal scale stands for
    // both.
    m_zoom = transform().m11();
    emit zoomChanged(m_zoom);
}

void ERView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        // The exponent makes steps add up: two deltas of 60 zoom as much as one of 120, and 120
        // followed by -120 cancels out, within the limits.
        zoomBy(std::pow(m_wheelZoomBase, delta.y()));
    } else if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.y());
    } else {
        // A positive delta scrolls towards the start: a bar at 300 moves to 180 for a delta of
        // 120.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        if (delta.x() != 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    }
    // The base class is not called, so items in the scene receive no wheel events.
    event->accept();
}

void ERView::keyPressEvent(QKeyEvent* event)
{
    // The mode flags stay set here; whoever receives escapePressed has to switch the mode off.
    // Without an active tool, Escape goes on to the scene.
    if (event->key() == Qt::Key_Escape && isAnyToolModeActive()) {
        emit escapePressed();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

bool ERView::editorHasFocus() const
{
    if (!scene())
        return false;
    // The cast also yields null when no item has the focus. A focused label that is not being
    // edited does not count.
    auto* editor = dynamic_cast<SingleLineTextItem*>(scene()->focusItem());
    return editor && editor->textInteractionFlags().testFlag(Qt::TextEditable);
}

bool ERView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (isTabKeyEvent(key) && editorHasFocus()) {
            // Accepting the ShortcutOverride makes the key come back as a KeyPress instead of
            // triggering a shortcut. That KeyPress is then sent straight to the editor, before the
            // widget's own handling could use Tab to move the focus.
            e->accept();
            if (e->type() == QEvent::KeyPress)
                scene()->sendEvent(scene()->focusItem(), e);
            return true;
        }
    }
    return QGraphicsView::event(e);
}

bool ERView::focusNextPrevChild(bool next)
{
    if (editorHasFocus())
        return false;
    return QGraphicsView::focusNextPrevChild(next);
}

void ERView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // The mode must change before the press is forwarded, since the base class starts its hand
        // drag only in this mode. sceneClicked is not emitted, so panning does not count as a
        // click for a tool.
        setDragMode(QGraphicsView::ScrollHandDrag);
        QMouseEvent press = leftButtonTwin(event, QEvent::MouseButtonPress);
        QGraphicsView::mousePressEvent(&press);
        event->accept();
        return;
    }
    // Emitted before the base class passes the press to the scene, so slots run before it can
    // change the selection. Other buttons than the left arrive here too; receivers get the button
    // to tell them apart.
    emit sceneClicked(mapToScene(wholePixel(event->position())), event->button());
    QGraphicsView::mousePressEvent(event);
}

void ERView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        QMouseEvent release = leftButtonTwin(event, QEvent::MouseButtonRelease);
        // The release has to arrive while the hand drag is still set, or the base class would not
        // end the pan; only then does the rubber band return.
        QGraphicsView::mouseReleaseEvent(&release);
        setDragMode(QGraphicsView::RubberBandDrag);
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void ERView::mouseMoveEvent(QMouseEvent* event)
{
    emit sceneMouseMoved(mapToScene(wholePixel(event->position())));
    // Moves need no twin: once the press has begun the hand drag, the base class scrolls whichever
    // button is held.
    QGraphicsView::mouseMoveEvent(event);
}

bool ERView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Drags
        // without the explorer format fall through to the base class.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData() && drag->mimeData()->hasFormat(ExplorerDragFormat)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() && drop->mimeData()->hasFormat(ExplorerDragFormat)) {
            const QPointF scenePos = mapToScene(wholePixel(drop->position()));
            // The payload is passed on undecoded, with the drop point in scene coordinates.
            emit explorerDropRequested(drop->mimeData()->data(ExplorerDragFormat), scenePos);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QGraphicsView::viewportEvent(event);
}
