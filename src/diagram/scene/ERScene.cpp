/*
 * Holds a diagram's items, paints their background and grid, makes selected items glow and takes
 * the items down in a fixed order. A selection change is answered one event loop turn later, and a
 * timer then keeps the glow pulsing until nothing that glows is selected. Each clearing of the
 * selection advances a generation number, which disarms an answer still waiting from before it.
 * While the scene is being cleared, a flag keeps the selection and glow handlers from touching
 * items that are about to go. Separately, the changed signal widens the scene rectangle as items
 * move outwards.
 */
#include "diagram/scene/ERScene.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/edges/SceneRoutingSession.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/items/UnsortedItems.h"
#include "diagram/style/ThemeManager.h"
#include "model/Log.h"

#include <QAbstractItemView>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsView>
#include <QLineF>
#include <QPainter>
#include <QTimer>
#include <QVector>
#include <QtDebug>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int GlowIntervalMs = 40;
constexpr double TwoPi = 2.0 * M_PI;

// Entities, edges, text items and groups glow when selected; slots, cells and editors do not.
bool isGlowingKind(const QGraphicsItem* item)
{
    const int t = item->type();
    return t == EntityItem::Type || t == EdgeItem::Type || t == TextItem::Type || t == GroupItem::Type;
}

// Walks the whole scene on each call, child items included, so the predicate has to test the type
// itself.
template <typename Pred> int countItems(const QGraphicsScene& scene, Pred pred)
{
    const QList<QGraphicsItem*> all = scene.items();
    return static_cast<int>(std::count_if(all.cbegin(), all.cend(), pred));
}

// Blocks the scene's signals and switches its item index off; both come back when the fence ends.
class QuietScene {
public:
    // The earlier blocked state is kept rather than assumed false, so a fence set up inside
    // another leaves the signals blocked when it ends.
    explicit QuietScene(QGraphicsScene* scene)
        : m_scene(scene), m_wasBlocked(scene->blockSignals(true)), m_index(scene->itemIndexMethod())
    {
        // Without an index, removing many items one after another has no search tree to keep up to
        // date.
        m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }
    ~QuietScene()
    {
        m_scene->setItemIndexMethod(m_index);
        m_scene->blockSignals(m_wasBlocked);
    }
    // A copy would restore the scene a second time, possibly after its state had changed again.
    QuietScene(const QuietScene&) = delete;
    QuietScene& operator=(const QuietScene&) = delete;

private:
    QGraphicsScene* m_scene;
    bool m_wasBlocked;
    QGraphicsScene::ItemIndexMethod m_index;
};

} // namespace

ERScene::ERScene(QObject* parent) : QGraphicsScene(parent)
{
    // Once a rectangle is set explicitly, Qt no longer grows it with the items; growSceneRect has
    // to do that.
    setSceneRect(-2000, -2000, 4000, 4000);
    m_routing = &SceneRoutingSession::of(this);
    m_glowTimer = new QTimer(this);
    m_glowTimer->setInterval(GlowIntervalMs);
    connect(m_glowTimer, &QTimer::timeout, this, &ERScene::pulseSelectionGlow);
    connect(this, &QGraphicsScene::selectionChanged, this, &ERScene::onSelectionChanged);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ERScene::onThemeChanged);
    connect(this, &QGraphicsScene::changed, this, &ERScene::growSceneRect);
}

// The base class would delete items in no particular order, and an edge reads its entities when it is
// destroyed: take the items down in the safe order first.
ERScene::~ERScene()
{
    // Items that clearing only takes out of the scene (none of the four diagram kinds) would have no owner
    // once the scene is gone: here they stay in, and the base class deletes them.
    m_destroying = true;
    clearScene();
}

void ERScene::setDefaultTextStyle(const QFont& font, const QColor& colorLight, const QColor& colorDark)
{
    m_defaultTextStyle.font = font;
    m_defaultTextStyle.colorLight = colorLight;
    m_defaultTextStyle.colorDark = colorDark;
    m_hasDefaultTextStyle = true;
}

void ERScene::setDefaultGroupStyle(const QColor& fillLight, const QColor& borderLight,
                                   const QColor& textColorLight, const QColor& fillDark,
                                   const QColor& borderDark, const QColor& textColorDark)
{
    // The members are filled by position: the three light colours, then the three dark ones.
    m_defaultGroupStyle =
        GroupItemStyle{fillLight, borderLight, textColorLight, fillDark, borderDark, textColorDark};
    m_hasDefaultGroupStyle = true;
}

int ERScene::tableCount() const
{
    return countItems(*this, [](const QGraphicsItem* item) {
        // The type test must come first, because the cast is valid only for an EntityItem. Every
        // kind other than EntityView counts as a table, so this count and viewCount together cover
        // all entities.
        return item->type() == EntityItem::Type &&
               static_cast<const EntityItem*>(item)->kind() != EntityKind::EntityView;
    });
}

int ERScene::viewCount() const
{
    return countItems(*this, [](const QGraphicsItem* item) {
        return item->type() == EntityItem::Type &&
               static_cast<const EntityItem*>(item)->kind() == EntityKind::EntityView;
    });
}

int ERScene::edgeCount() const
{
    return countItems(*this, [](const QGraphicsItem* item) { return item->type() == EdgeItem::Type; });
}

void ERScene::clearScene()
{
    if (m_clearing)
        return;
    // Stays set until the fence below has ended, so handlers reached by signals that come back on
    // still see a scene being cleared.
    m_clearing = true;
    qCDebug(lcTessvar) << "clearScene: starting";
    {
        QuietScene quiet(this);
        // Runs while all items are still alive, as it visits each one and releases the mouse
        // grabber.
        clearSelectionState();
        clearFocus();

        // An open in-place editor may show its completion list on a view's viewport.
        const QList<QGraphicsView*> allViews = views();
        for (QGraphicsView* view : allViews) {
            QWidget* viewport = view->viewport();
            if (!viewport)
                continue;
            const QList<QAbstractItemView*> popups =
                viewport->findChildren<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly);
            for (QAbstractItemView* popup : popups)
                popup->hide();
        }

        // The items are sorted into lists before the first deletion, since deleting changes what
        // items() returns.
        QList<EdgeItem*> edges;
        QList<EntityItem*> entities;
        QList<QGraphicsItem*> annotations;
        const QList<QGraphicsItem*> all = items(Qt::DescendingOrder);
        for (QGraphicsItem* item : all) {
            switch (item->type()) {
            case EdgeItem::Type:
                edges.append(static_cast<EdgeItem*>(item));
                break;
            case EntityItem::Type:
                entities.append(static_cast<EntityItem*>(item));
                break;
            case TextItem::Type:
            case GroupItem::Type:
                annotations.append(item);
                break;
            default:
                break;
            }
        }
        qCDebug(lcTessvar) << "clearScene: edges:" << edges.size() << "entities:" << entities.size();

        // Every edge leaves the lists of both its entities before any edge is deleted, so no
        // entity is left listing a deleted one. Either end may be null.
        for (EdgeItem* edge : std::as_const(edges)) {
            if (edge->fromEntity())
                edge->fromEntity()->removeEdge(edge);
            if (edge->toEntity())
                edge->toEntity()->removeEdge(edge);
        }
        // The setting concerns destruction, so it must be in place before the loop that deletes.
        for (EdgeItem* edge : std::as_const(edges))
            edge->setRemoveFksOnDestroy(false);
        for (EdgeItem* edge : std::as_const(edges)) {
            if (edge->scene() == this) {
                // removeItem passes ownership to the caller, which is why the delete follows here.
                removeItem(edge);
                delete edge;
            }
        }
        // Entities go only after the edges, which read them while being destroyed.
        for (EntityItem* entity : std::as_const(entities)) {
            if (entity->scene() != this)
                continue;
            // The edges are gone by now, so a pointer left in a slot would dangle while the entity
            // is removed and destroyed.
            const QList<SlotItem*> pool = entity->slotPool();
            for (SlotItem* slot : pool)
                slot->edge = nullptr;
            removeItem(entity);
            delete entity;
        }
        for (QGraphicsItem* item : std::as_const(annotations)) {
            if (item->scene() == this) {
                removeItem(item);
                delete item;
            }
        }

        const QList<QGraphicsItem*> remaining = items();
        if (!remaining.isEmpty()) {
            qWarning() << "clearScene: remaining items after cleanup:" << remaining.size();
            for (QGraphicsItem* item : remaining) {
                // Children leave with their top-level item.
                if (!item->parentItem() && item->scene() == this && !m_destroying)
                    removeItem(item);
            }
        }
        qCDebug(lcTessvar) << "clearScene: completed";
    }
    m_clearing = false;
}

void ERScene::clearSelectionState()
{
    // Disarms a deferred update already queued. One queued at generation 7 finds 8 when it runs
    // and leaves the glow alone.
    ++m_selectionGeneration;
    m_selectionUpdatePending = false;
    m_glowTimer->stop();
    if (QGraphicsItem* grabber = mouseGrabberItem())
        grabber->ungrabMouse();
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        // Setting a null effect deletes the installed one, whatever its kind, as the item owns it.
        if (item->graphicsEffect())
            item->setGraphicsEffect(nullptr);
        // Deselecting emits selectionChanged unless signals are blocked; clearScene and
        // releaseSelectionQuietly put up a QuietScene first for that reason.
        if (item->isSelected())
            item->setSelected(false);
    }
    clearSelection();
    clearFocus();
}

// Drops selection, focus and glow without selectionChanged reaching any listener. During
// clearScene there is nothing to do, since that does the same itself.
void ERScene::releaseSelectionQuietly()
{
    if (m_clearing)
        return;
    QuietScene quiet(this);
    clearSelectionState();
}

void ERScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    // A fit of a far-flung or absurd diagram exposes rectangles whose 20-unit grid would take millions
    // of lines, or whose coordinates are not finite at all.
    const bool finite = std::isfinite(rect.left()) && std::isfinite(rect.top()) &&
                        std::isfinite(rect.right()) && std::isfinite(rect.bottom());
    if (!finite)
        return;
    const ThemeColors& colors = ThemeManager::instance().colors();
    painter->fillRect(rect, m_useCustomBackground ? m_customBackgroundColor : colors.background);
    if (!m_showGrid)
        return;

    // The grid stays a few thousand lines: coarser steps of 100, 500 and 2500 where 20 would be more,
    // none beyond.
    constexpr double MaxLines = 4000.0;
    // A rectangle of 100000 by 60000 would need 5000 + 3000 + 2 = 8002 lines at step 20, so the
    // step becomes 100 and the count 1602.
    double step = 20.0;
    auto lineCount = [&rect](double s) { return rect.width() / s + rect.height() / s + 2.0; };
    while (lineCount(step) > MaxLines && step < 2500.0)
        step *= 5.0;
    // Reached with step 2500 when width and height together exceed 9,995,000; only the plain
    // background is painted then.
    if (lineCount(step) > MaxLines)
        return;

    // Starting at a multiple of the step ties the grid to the scene's origin, so parts painted
    // separately line up. With step 20, a left edge of -50 starts at -60; rounding towards zero
    // would give -40 and could miss a line.
    const double left = std::floor(rect.left() / step) * step;
    const double top = std::floor(rect.top() / step) * step;
    // Counted, not accumulated, and bounded: far from the origin x + step may not advance at all.
    auto bounded = [MaxLines](double count) { return static_cast<int>(std::clamp(count, 0.0, MaxLines)); };
    // From -60 to a right edge of 50 this is 110 / 20 = 5.5, rounded up to 6 columns: -60 to 40.
    const int columns = bounded(std::ceil((rect.right() - left) / step));
    const int rows = bounded(std::ceil((rect.bottom() - top) / step));
    QVector<QLineF> lines;
    lines.reserve(columns + rows);
    for (int i = 0; i < columns; ++i) {
        const double x = left + i * step;
        if (x < rect.right())
            lines.append(QLineF(x, rect.top(), x, rect.bottom()));
    }
    for (int i = 0; i < rows; ++i) {
        const double y = top + i * step;
        if (y < rect.bottom())
            lines.append(QLineF(rect.left(), y, rect.right(), y));
    }
    painter->setPen(QPen(colors.grid));
    painter->drawLines(lines);
}

void ERScene::growSceneRect()
{
    // Each growth walks every item: a load sets the rectangle once at its end.
    if (m_growthPaused || m_loading)
        return;
    // The union that itemsBoundingRect() forms, without its sort of every item by stacking order: this
    // runs on each changed() signal, also between the edges of a layout, and the union ignores order.
    QRectF r;
    const QList<QGraphicsItem*> all = items(UnsortedItems);
    for (const QGraphicsItem* item : all)
        r |= item->sceneBoundingRect();
    // An empty scene leaves the union null, and the rectangle stays as it is.
    if (r.width() <= 0.0 || r.height() <= 0.0)
        return;
    // With the initial rectangle, items reaching x = 1900 ask for 2200 and push the right edge out
    // from 2000; items ending at 1700 change nothing.
    const QRectF g = r.adjusted(-300, -300, 300, 300);
    if (sceneRect().contains(g))
        return;
    // Uniting means the rectangle only grows here; it does not shrink when items move back or are
    // deleted.
    setSceneRect(sceneRect().united(g));
}

void ERScene::onSelectionChanged()
{
    if (m_clearing || m_selectionUpdatePending)
        return;
    // Many changes in one turn, such as selecting a group of items one by one, share a single
    // update.
    m_selectionUpdatePending = true;
    const quint64 generation = m_selectionGeneration;
    // Passing the scene as context drops the call if the scene is destroyed first.
    QTimer::singleShot(0, this, [this, generation]() { onDeferredSelectionChanged(generation); });
}

void ERScene::onDeferredSelectionChanged(quint64 generation)
{
    // Reset even for an outdated generation, or later selection changes would never schedule an
    // update.
    m_selectionUpdatePending = false;
    if (generation == m_selectionGeneration && !m_clearing)
        updateSelectionGlow();
}

void ERScene::updateSelectionGlow()
{
    bool wanted = false;
    // All items are visited, not just the selected ones, because those just deselected still carry
    // a shadow to take off.
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->isSelected()) {
            wanted = wanted || isGlowingKind(item);
        } else if (qobject_cast<QGraphicsDropShadowEffect*>(item->graphicsEffect())) {
            item->setGraphicsEffect(nullptr);
        }
    }
    if (!wanted) {
        m_glowTimer->stop();
        return;
    }
    // Restarting a running timer would put off its next tick.
    if (!m_glowTimer->isActive())
        m_glowTimer->start();
    // Shows the glow at once instead of one interval later.
    pulseSelectionGlow();
}

void ERScene::pulseSelectionGlow()
{
    if (m_clearing) {
        m_glowTimer->stop();
        return;
    }
    // 40 / 2000 of a full turn per call, so 50 ticks make one pulse of two seconds. Direct calls
    // from the selection and theme handlers advance it a step too.
    m_glowPhase += static_cast<double>(m_glowTimer->interval()) / 2000.0 * TwoPi;
    if (m_glowPhase > TwoPi)
        m_glowPhase -= TwoPi;
    // Swings between 70 and 200, with 135 at phase zero, so a selected item never loses its glow
    // entirely.
    const int alpha = static_cast<int>(std::lround(70.0 + 130.0 * (0.5 + 0.5 * std::sin(m_glowPhase))));

    const ThemeColors& colors = ThemeManager::instance().colors();
    bool any = false;
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* item : selected) {
        if (!isGlowingKind(item))
            continue;
        any = true;
        const bool edge = item->type() == EdgeItem::Type;
        // Null also when the item has an effect of another kind; the new shadow then replaces it,
        // and the item owns the shadow.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(item->graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect();
            shadow->setOffset(0, 0);
            shadow->setBlurRadius(edge ? 14 : 20);
            item->setGraphicsEffect(shadow);
        }
        QColor color = edge ? colors.edgeSelection : colors.selection;
        color.setAlpha(alpha);
        shadow->setColor(color);
    }
    // The selection may have emptied without a signal, so the timer stops itself.
    if (!any)
        m_glowTimer->stop();
}

void ERScene::onThemeChanged()
{
    update(sceneRect());
    // The running pulse recolours the shadows from the new theme right away; with the timer
    // stopped there is no glow to recolour.
    if (m_glowTimer->isActive())
        pulseSelectionGlow();
}
