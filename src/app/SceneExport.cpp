#include "app/SceneExport.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/style/ThemeManager.h"
#include "model/FileWrite.h"

#include <QBuffer>
#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScreen>
#include <QSvgGenerator>

#include <cmath>
#include <functional>
#include <vector>

namespace {

bool isDiagramKind(const QGraphicsItem* item)
{
    const int type = item->type();
    return type == EntityItem::Type || type == EdgeItem::Type || type == TextItem::Type ||
           type == GroupItem::Type;
}

// Halves away from zero, as the declared size and resolution want it.
int roundAway(double v)
{
    return static_cast<int>(std::lround(v));
}

// Everything the export changes for its drawing, put back by the destructor on every way out: the theme,
// the selection, the grid and background, and what selection and editing leave on the items while
// their zero-delay follow-ups have not run (glow, selected edge pens, shown slot handles, highlighted
// foreign-key rows), the slot handles kept nearly invisible on screen and, in a diagram scene, every
// item that is not part of the diagram (the relationship tool's band, a detached title editor).
class ExportFrame {
public:
    explicit ExportFrame(QGraphicsScene* scene)
        : m_scene(scene)
        , m_erScene(qobject_cast<ERScene*>(scene))
    {
        ThemeManager& tm = ThemeManager::instance();
        m_colors = tm.colors();
        m_kind = tm.kind();
        tm.setTheme(ThemeKind::Light);

        m_selected = scene->selectedItems();
        for (QGraphicsItem* item : std::as_const(m_selected))
            item->setSelected(false);

        const QList<QGraphicsItem*> all = scene->items();
        for (QGraphicsItem* item : all) {
            if (QGraphicsEffect* effect = item->graphicsEffect(); effect && effect->isEnabled()) {
                effect->setEnabled(false);
                m_effects.emplace_back(effect);
            }
            if (item->type() == SlotItem::Type && item->isVisible()) {
                item->setVisible(false);
                m_hidden.push_back(item);
            } else if (m_erScene && !item->parentItem() && !isDiagramKind(item) && item->isVisible()) {
                item->setVisible(false);
                m_hidden.push_back(item);
            }
            if (item->type() == EntityItem::Type) {
                auto* entity = static_cast<EntityItem*>(item);
                entity->setRowHighlightsShown(false);
                m_entities.emplace_back(entity);
            }
        }
        refreshEdgePens(all);

        // The drawing's extent: in a diagram, its items and their children, not the stray editing items.
        for (QGraphicsItem* item : all) {
            if (!m_erScene || isDiagramKind(item->topLevelItem()))
                m_itemsRect |= item->sceneBoundingRect();
        }

        if (m_erScene) {
            m_showGrid = m_erScene->showGrid();
            m_useCustomBackground = m_erScene->useCustomBackground();
            m_customBackgroundColor = m_erScene->customBackgroundColor();
            m_erScene->setShowGrid(false);
            m_erScene->update(m_erScene->sceneRect());
            m_erScene->setCustomBackgroundColor(Qt::white);
            m_erScene->update(m_erScene->sceneRect());
            m_erScene->setUseCustomBackground(true);
            m_erScene->update(m_erScene->sceneRect());
        }
    }

    ~ExportFrame()
    {
        if (m_erScene) {
            m_erScene->setShowGrid(m_showGrid);
            m_erScene->update(m_erScene->sceneRect());
            m_erScene->setCustomBackgroundColor(m_customBackgroundColor);
            m_erScene->update(m_erScene->sceneRect());
            m_erScene->setUseCustomBackground(m_useCustomBackground);
            m_erScene->update(m_erScene->sceneRect());
        }
        for (QGraphicsItem* item : m_hidden)
            item->setVisible(true);
        for (const QPointer<EntityItem>& entity : m_entities) {
            if (entity)
                entity->setRowHighlightsShown(true);
        }
        for (const QPointer<QGraphicsEffect>& effect : m_effects) {
            if (effect)
                effect->setEnabled(true);
        }
        for (QGraphicsItem* item : std::as_const(m_selected))
            item->setSelected(true);
        ThemeManager::instance().restoreColors(m_colors, m_kind);
        refreshEdgePens(m_scene->items());
    }

    ExportFrame(const ExportFrame&) = delete;
    ExportFrame& operator=(const ExportFrame&) = delete;

    QRectF itemsRect() const { return m_itemsRect; }

private:
    // The pen follows selection and theme; on its own it would follow a deselection only later.
    static void refreshEdgePens(const QList<QGraphicsItem*>& items)
    {
        for (QGraphicsItem* item : items) {
            if (item->type() == EdgeItem::Type)
                static_cast<EdgeItem*>(item)->updatePen();
        }
    }

    QGraphicsScene* m_scene;
    ERScene* m_erScene;
    ThemeColors m_colors;
    ThemeKind m_kind = ThemeKind::Light;
    QList<QGraphicsItem*> m_selected;
    std::vector<QPointer<QGraphicsEffect>> m_effects;
    std::vector<QGraphicsItem*> m_hidden;
    std::vector<QPointer<EntityItem>> m_entities;
    QRectF m_itemsRect;
    bool m_showGrid = true;
    bool m_useCustomBackground = false;
    QColor m_customBackgroundColor;
};

void setExportHints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

bool writeExport(const QString& path, const QByteArray& bytes, const char* format, QString* error)
{
    QString reason;
    if (writeFileWhole(path, bytes, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Could not write the %1 file. %2").arg(QLatin1String(format), reason);
    return false;
}

// Renders the scene's `source` into `target` of the device (its viewport when null) with the export's
// hints; false when nothing could be drawn on the device.
bool paintScene(QPaintDevice& device, QGraphicsScene* scene, const QRectF& source, const QRectF& target)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    setExportHints(painter);
    scene->render(&painter, target.isNull() ? QRectF(painter.viewport()) : target, source,
                  Qt::KeepAspectRatio);
    painter.end();
    return true;
}

// Draws the scene through `draw` (given the rectangle of its items and the buffer to write to) while the
// export frame stands, then writes the bytes whole.
bool exportScene(QGraphicsScene* scene, const QString& path, const char* format, QString* error,
                 const std::function<bool(const QRectF& itemsRect, QBuffer& buffer)>& draw)
{
    if (!scene) {
        if (error)
            *error = QStringLiteral("There is no diagram to export.");
        return false;
    }
    QByteArray bytes;
    {
        ExportFrame frame(scene);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!draw(frame.itemsRect(), buffer)) {
            if (error)
                *error = QStringLiteral("Could not draw the %1 file.").arg(QLatin1String(format));
            return false;
        }
    }
    return writeExport(path, bytes, format, error);
}

} // namespace

bool exportSceneToSvg(QGraphicsScene* scene, const QString& path, QString* error)
{
    return exportScene(scene, path, "SVG", error, [scene](const QRectF& itemsRect, QBuffer& buffer) {
        QRectF source = itemsRect;
        if (source.width() <= 0.0 || source.height() <= 0.0)
            source = QRectF(0, 0, 800, 600);
        else
            source.adjust(-80, -80, 80, 80);

        int dpi = 96;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = roundAway(screen->logicalDotsPerInch());

        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setResolution(dpi);
        generator.setSize(QSize(roundAway(source.width()), roundAway(source.height())));
        generator.setViewBox(QRectF(0, 0, source.width(), source.height()));
        generator.setTitle(QStringLiteral("ER Diagram"));
        generator.setDescription(QStringLiteral("Exported ER Diagram"));
        return paintScene(generator, scene, source, QRectF(0, 0, source.width(), source.height()));
    });
}

bool exportSceneToPdf(QGraphicsScene* scene, const QString& path, QString* error)
{
    return exportScene(scene, path, "PDF", error, [scene](const QRectF& itemsRect, QBuffer& buffer) {
        const QRectF source = itemsRect.adjusted(-80, -80, 80, 80);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        const QPageLayout layout(QPageSize(QPageSize::A2),
                                 source.width() > source.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
        writer.setPageLayout(layout);
        return paintScene(writer, scene, source, QRectF());
    });
}
