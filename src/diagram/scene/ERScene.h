#pragma once

#include "diagram/routing/RoutingSession.h"
#include "diagram/style/DualThemeColorScheme.h"
#include "diagram/style/GroupItemStyle.h"
#include "diagram/style/TextItemStyle.h"

#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QString>

#include <cstdint>

class EdgeItem;
class EntityItem;
class QTimer;

// The diagram canvas: holds the items of the one diagram on screen, creates them at a point, writes and
// reads the diagram document, clears itself safely and makes selected items glow. Items find out whether
// they lie in a diagram by qobject_cast of their scene().
class ERScene : public QGraphicsScene {
    Q_OBJECT
    // Signals carry edges: their meta-type must know the class, or QSignalSpy, a QVariant or a queued
    // connection cannot hold them.
    Q_MOC_INCLUDE("diagram/edges/EdgeItem.h")

public:
    explicit ERScene(QObject* parent = nullptr);
    ~ERScene() override;

    // The diagram's SQL dialect as free text (a catalogue display name in the usual case).
    QString dialect() const { return m_dialect; }
    void setDialect(const QString& dialect) { m_dialect = dialect; }

    // What every route of this diagram depends on besides its ends and the boxes: the load, the automatic
    // layout, a drag and each edge's own refresh route through it.
    RoutingSession& routingSession() { return *m_routing; }

    // Path of the current project file; the scene itself never uses it.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }

    // Background and grid; whoever changes them repaints with update(sceneRect()).
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool on) { m_showGrid = on; }
    bool useCustomBackground() const { return m_useCustomBackground; }
    void setUseCustomBackground(bool on) { m_useCustomBackground = on; }
    QColor customBackgroundColor() const { return m_customBackgroundColor; }
    void setCustomBackgroundColor(const QColor& color) { m_customBackgroundColor = color; }

    // Defaults of new items. Entity colours apply only when all eight are valid.
    DualThemeColorScheme defaultEntityColors() const { return m_defaultEntityColors; }
    void setDefaultEntityColors(const DualThemeColorScheme& scheme) { m_defaultEntityColors = scheme; }
    bool hasDefaultTextStyle() const { return m_hasDefaultTextStyle; }
    TextItemStyle defaultTextStyle() const { return m_defaultTextStyle; }
    void setDefaultTextStyle(const QFont& font, const QColor& colorLight, const QColor& colorDark);
    bool hasDefaultGroupStyle() const { return m_hasDefaultGroupStyle; }
    GroupItemStyle defaultGroupStyle() const { return m_defaultGroupStyle; }
    void setDefaultGroupStyle(const QColor& fillLight, const QColor& borderLight,
                              const QColor& textColorLight, const QColor& fillDark, const QColor& borderDark,
                              const QColor& textColorDark);

    // Items at a point, for the tool modes. None of them selects the new item or opens an editor.
    void createEntityAt(QPointF scenePos);
    void createViewAt(QPointF scenePos);
    void createTextAt(QPointF scenePos);
    void createGroupAt(QPointF scenePos);

    // The relationship from `from` (the referenced end) to `to`; null when an entity is null or not in
    // this scene.
    EdgeItem* createEdge(EntityItem* from, EntityItem* to, bool createFKs);
    void notifyEntityAdded(EntityItem* entity);

    int tableCount() const;
    int viewCount() const;
    int edgeCount() const;

    // Removes and deletes every item: edges first, then entities, then text items and groups.
    void clearScene();
    bool isClearing() const { return m_clearing; }
    // Resets selection, focus, mouse grab and glow.
    void clearSelectionState();
    // clearSelectionState() without signals; nothing while the scene clears itself.
    void releaseSelectionQuietly();

    // The diagram document.
    QJsonObject toJson() const;
    bool loadFromJson(const QJsonObject& json);
    bool isLoading() const { return m_loading; }

    // While paused, changes of the items do not grow the scene rectangle: the automatic layout moves every
    // item and sets the rectangle itself at its end; the next change after it grows it as usual.
    void setSceneRectGrowthPaused(bool paused) { m_growthPaused = paused; }

signals:
    // Commands of the items that need a dialog; whoever owns the window runs it.
    void textStyleDialogRequested();
    void groupStyleDialogRequested();
    void entityEditDialogRequested(EntityItem* entity);
    void edgeEditDialogRequested(EdgeItem* edge);
    void entityAdded(EntityItem* entity);
    void edgeAdded(EdgeItem* edge);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void onSelectionChanged();
    void onDeferredSelectionChanged(quint64 generation);
    void updateSelectionGlow();
    void pulseSelectionGlow();
    void onThemeChanged();
    void growSceneRect();

    // Sets id, default colours and position of a new table or view, adds it and announces it.
    void placeNewEntity(EntityItem* entity, QPointF scenePos);

    QString m_filePath;
    bool m_showGrid = true;
    bool m_useCustomBackground = false;
    QColor m_customBackgroundColor = Qt::white;
    DualThemeColorScheme m_defaultEntityColors;
    bool m_hasDefaultTextStyle = false;
    TextItemStyle m_defaultTextStyle;
    bool m_hasDefaultGroupStyle = false;
    GroupItemStyle m_defaultGroupStyle;
    QString m_dialect = QStringLiteral("Conceptual ER");
    QTimer* m_glowTimer = nullptr;
    RoutingSession* m_routing = nullptr; // held by a child of the scene
    double m_glowPhase = 0.0;
    quint64 m_selectionGeneration = 0;
    bool m_clearing = false;
    bool m_selectionUpdatePending = false;
    bool m_loading = false;
    bool m_destroying = false;
    bool m_growthPaused = false;
};
