#pragma once

#include "diagram/items/EntityAttribute.h"
#include "diagram/items/EntityCell.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/items/SlotItem.h"
#include "diagram/style/DualThemeColorScheme.h"
#include "diagram/style/EntityColorScheme.h"
#include "diagram/style/ThemeManager.h"

#include <QColor>
#include <QGraphicsObject>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <optional>

class EdgeItem;
class QGraphicsScene;

// The box of one table or entity view on the diagram: a title cell and one row per attribute, each
// row a name cell and a type cell. The box paints its cells itself; a one-line editor item lies over
// the cell that has the focus, from a click or the start of editing until the focus leaves it. Edges
// attach to the slots of its pool.
class EntityItem : public QGraphicsObject {
    Q_OBJECT

public:
    enum { Type = QGraphicsItem::UserType + 100 };

    EntityItem(const QString& title, const QSizeF& size);
    ~EntityItem() override;

    // Identity and plain state
    QString id() const;
    void setId(const QString& id) { m_id = id; }
    const QString& title() const { return m_title; }
    EntityKind kind() const { return m_kind; }
    EntityPerspective perspective() const { return m_perspective; }
    int attributeCount() const { return m_attributes.size(); }
    const QStringList& hiddenColumns() const { return m_hiddenColumns; }
    // Replaces the list of model column ids hidden on this diagram, as given.
    void setHiddenColumns(const QStringList& columnIds) { m_hiddenColumns = columnIds; }
    QRectF rect() const { return m_rect; }
    int editedRow() const { return m_editedRow; }
    const QList<EdgeItem*>& edges() const { return m_edges; }
    // The loops among edges(), each as often and in the order listed there, and for each loop how many
    // of those listings come before its first: kept until the edges change, so that each of a box's
    // thousands of loops finds its place without walking them all.
    struct LoopListing {
        QList<const EdgeItem*> listed;
        QHash<const EdgeItem*, int> firstAt;
    };
    const LoopListing& loopListing() const;
    const QList<SlotItem*>& slotPool() const { return m_slotPool; }

    // The cells; an empty hidden cell for an index out of range.
    const EntityCell& titleCell() const { return m_titleCell; }
    const EntityCell& nameCell(int index) const;
    const EntityCell& typeCell(int index) const;
    const EntityCell& cell(const CellRef& ref) const;
    // The visible cell whose rectangle holds the point (entity coordinates), if any.
    std::optional<CellRef> cellAt(const QPointF& localPos) const;

    // Puts the editor over the cell and gives it the focus, without editing yet; null for no such cell.
    SingleLineTextItem* focusCell(const CellRef& ref);
    // focusCell, then editing starts with the whole text selected.
    SingleLineTextItem* beginEditingCell(const CellRef& ref);
    // The editor while one lies over a cell, and that cell.
    SingleLineTextItem* cellEditor() const { return m_editor.data(); }
    CellRef editorCell() const { return m_editorCell; }
    // Leaves the row highlights of the selected relationship out of the painting (exports), or shows
    // them again.
    void setRowHighlightsShown(bool shown);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Row accessors: an index out of range gives the neutral value.
    QString attributeName(int index) const;
    QString attributeType(int index) const;
    bool isAttributePrimaryKey(int index) const;
    bool isAttributeUniqueKey(int index) const;
    QString attributeFkEdgeId(int index) const;
    QString attributeColumnId(int index) const;
    bool isAttributeVisible(int index) const;
    int visibleAttributeCount() const;
    // The row of the editor when it lies over a name or type cell; -1 otherwise.
    int attributeIndexOfCell(const SingleLineTextItem* cell) const;

    // Layout and visibility
    void updateSize();
    void layoutRows();
    void updateRowVisibility();
    void updateLastRowFlags();

    // Colours
    EntityColorScheme effectiveColorScheme(ThemeKind kind) const;
    DualThemeColorScheme dualColorScheme() const;
    void setColorScheme(const DualThemeColorScheme& scheme);
    void refreshTextColors();
    void refreshColors();

    // Kind, keys and row style
    void setKind(EntityKind kind);
    void setAttributeKeyFlags(int index, bool primaryKey, bool uniqueKey);
    void styleAttributeRow(int index);

    // The frame around the row being edited
    void setEditedRow(SingleLineTextItem* cell);
    void clearEditedRow();
    void cellFocusChanged(SingleLineTextItem* cell, bool focused);

    void resetAttributeDrag();

    // Editing of rows and title
    void addAttribute(const QString& name, const QString& type, bool primaryKey, bool uniqueKey,
                      bool foreignKey, bool inherited);
    void requestNewAttribute();
    void editLastVisibleAttribute();
    void removeAttribute(const QString& name);
    bool removeAttributeForCell(const SingleLineTextItem* cell);
    void setTitle(const QString& title);
    void finishTitleEditing();
    QString uniqueAttributeName(const QString& base) const;

    // Foreign-key and inherited rows
    QList<QPair<QString, QString>> primaryKeyAttributes() const;
    void addForeignKeyAttribute(const QString& name, const QString& type, const QString& fkEdgeId,
                                const QString& suffix);
    void inheritAttributesFrom(EntityItem* source, const QString& edgeId);
    void setAttributeFkEdgeId(int index, const QString& fkEdgeId);
    void linkAttributeToEdge(int index, const QString& fkEdgeId);
    void removeForeignKeysOfEdge(const QString& edgeId);
    QList<int> rowsOfEdge(EdgeItem* edge) const;
    void highlightFkRows(EdgeItem* edge, bool on);
    QString referencedAttributeType(int index) const;
    QString referencedKeyType(int index) const;
    void propagateKeyType(int index);

    // Row updates from the model
    void updateAttribute(int index, const QString& columnId, const QString& name, const QString& type,
                         bool primaryKey, bool uniqueKey, bool foreignKey);
    void renameAttribute(int index, const QString& name);
    void setAttributeType(int index, const QString& type);
    void removeAttributeAt(int index);
    void setAttributeColumnId(int index, const QString& columnId);
    void addHiddenColumn(const QString& columnId);

    // Interaction
    void showContextMenu(const QPoint& screenPos, Qt::KeyboardModifiers modifiers);
    void openEditDialog();
    int attributeDropIndexAt(const QPointF& localPos) const;
    void moveAttribute(int from, int to);
    bool isAttributeDragActive() const { return m_dragActive; }
    int attributeDropIndex() const { return m_dropIndex; }

    // The entity object of the diagram JSON
    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

    // Slot pool and edge list
    SlotItem* acquireSlotToward(const QPointF& scenePoint);
    SlotItem* acquireSlot();
    SlotItem* acquireSlotAt(SlotSide side, const QPointF& localPos);
    // The pool's slot at `index` (not negative), the pool grown by free slots up to it: where the routing
    // placed slots on plain geometry, the items take them back in the same order.
    SlotItem* poolSlot(int index);
    void releaseSlot(SlotItem* slot);
    void addEdge(EdgeItem* edge);
    void removeEdge(EdgeItem* edge);
    void updateEdges();
    void deleteEdgesById(const QString& edgeId);
    void deleteEdgesMatchingRow(const QString& name, const QString& type);

signals:
    void titleChanged(QString title);
    void attributeEdited(int index, QString oldName, QString name, QString type);
    void structureChanged();
    void refreshFromModelRequested();

public slots:
    void onAttributeEditingFinished(SingleLineTextItem* item, bool viaTab = false, bool viaBacktab = false);
    void onNewAttributeRequested();
    void onAttributeDragStarted(int row, QPointF scenePos);
    void onAttributeDragMoved(QPointF localPos);
    void finishAttributeDrag();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    EntityCell makeRowCell(const QString& text, bool typeCell) const;
    EntityCell* mutableCell(const CellRef& ref);
    bool isEditorOver(const CellRef& ref) const { return m_editor && m_editorCell == ref; }
    // Copies the cell's look (and its text, unless being edited) into the editor lying over it.
    void syncEditor();
    // Removes the editor (deleted once control is back in the event loop: it may be the sender).
    void closeEditor();
    // After a focus change has settled: an editor without focus or editing goes, and so does the frame
    // of a row that holds no focus.
    void settleEditor();
    void scheduleSettle();
    // Sets a cell's text from outside an edit; an editor over the cell shows it too.
    void setCellText(const CellRef& ref, const QString& text);
    // The row whose name cell carries the key; -1 when it has gone.
    int rowOfKey(quint64 key) const;
    // Appends a row with its two cells, restyled and laid out (unless rows are being read in bulk, which
    // lays them out once at the end); no signal. Returns its index.
    int appendRow(const QString& name, const QString& type, bool primaryKey, bool uniqueKey, bool foreignKey,
                  bool inherited);
    // Takes row `index` and its two cells out, moving the edited-row frame with the rows below it.
    void takeRowAt(int index);
    // Gives a table's row the key flags and edge id of `keys`, restyled; false, touching nothing, for a
    // view, an index out of range or keys the row already has.
    bool takeRowKeys(int index, const EntityAttribute& keys);
    // The shared body of removeAttribute and the JSON reader's clearing.
    void removeAttributeNamed(const QString& name, bool refillEmptyTable);
    void addDefaultKeyRowIfEmpty();
    // The cell the editor lies over, when `cell` is that editor.
    std::optional<CellRef> cellOfEditor(const SingleLineTextItem* cell) const;
    void startEditingCell(const CellRef& ref);
    void commitTypeCell(int row);
    QStringList rowNamesExcept(int skip) const;
    QColor currentTextColor() const;
    // updateSize, leaving out the edges with that id (an edge being destroyed must not be queued again).
    void updateSizeSkippingEdge(const QString& skippedEdgeId);
    void snapSlotsAndUpdateEdges(const QString& skippedEdgeId);
    // updateEdges without the edges of that id (none left out for an empty id).
    void requestEdgeUpdates(const QString& skippedEdgeId);

    QStringList m_hiddenColumns;
    QRectF m_rect;
    QString m_title;
    EntityKind m_kind = EntityKind::Table;
    EntityPerspective m_perspective = EntityPerspective::Full;
    QList<EdgeItem*> m_edges;
    mutable std::optional<LoopListing> m_loopListing;
    QList<EntityAttribute> m_attributes;
    EntityCell m_titleCell;
    QList<EntityCell> m_nameCells;
    QList<EntityCell> m_typeCells;
    QPointer<SingleLineTextItem> m_editor;
    CellRef m_editorCell;
    bool m_settleScheduled = false;
    bool m_highlightsShown = true;
    quint64 m_nextRowKey = 1;
    // A press on a cell: it takes the focus, may start a row drag, and neither selects nor moves the box.
    bool m_cellPressed = false;
    CellRef m_pressedCell;
    QPointF m_pressPos;
    QColor m_bgLight;
    QColor m_fgLight;
    QColor m_bgDark;
    QColor m_fgDark;
    QColor m_hdrLight;
    QColor m_hdrDark;
    QColor m_txtLight;
    QColor m_txtDark;
    QList<SlotItem*> m_slotPool;
    int m_editedRow = -1;
    QString m_id;
    bool m_dragActive = false;
    quint64 m_draggedRowKey = 0;
    QPointF m_dragPos;
    int m_dropIndex = -1;
    // While the JSON reader adds rows: no row flags, recolouring or layout per row.
    bool m_readingRows = false;
};

// True when no character is printable, non-white-space and not a format character.
bool isBlank(const QString& text);
// The text without trailing white space.
QString rightTrimmed(const QString& text);
// The default integer type of the scene's dialect; an empty dialect outside a diagram scene.
QString defaultIntegerTypeForScene(QGraphicsScene* scene);
// The first prefix + n, n counting up from max(start, 1), that `taken` does not hold.
QString uniqueName(const QString& prefix, int start, const QStringList& taken);
// The default title of a new table ("table_N") or entity view ("view_N") in the scene.
QString uniqueEntityName(const EntityItem* self, QGraphicsScene* scene, bool view);
// The selected entities in selection order; empty for a null scene.
QList<EntityItem*> selectedEntities(QGraphicsScene* scene);
// Whether the selection moves edges together with both of their ends.
bool selectionHasAttachedEdges(QGraphicsScene* scene);
