#pragma once

#include "diagram/items/ResizeHandles.h"
#include "diagram/items/SingleLineTextItem.h"

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QJsonObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

class ERScene;
class QJsonValue;

// A colour stored in a diagram object: a string that QColor parses, else `fallback`.
QColor colorFromJson(const QJsonValue& value, const QColor& fallback);
// "#aarrggbb" (lower case, alpha first) of `color`, or of `fallback` when `color` is unset.
QString colorToJson(const QColor& color, const QColor& fallback);

// Export drawing of one line of text: `text` as a filled vector path in the font that resolveRenderFont
// picks, left edge at `rect`'s left and vertically centred on it, with a missing bold or italic face
// imitated. Draws nothing for a null painter, an empty text or an empty rectangle.
void paintTextAsPath(QPainter* painter, const QString& text, const QFont& font, const QRectF& rect,
                     const QColor& color);

// The one-action context menu of text items and groups, shown at `screenPos` after `item` has selected
// itself. Returns the item's diagram scene when "Colors and fonts…" was chosen and the item still exists;
// null otherwise (also for an item outside a diagram scene).
ERScene* execColorsAndFontsMenu(QGraphicsObject* item, const QPoint& screenPos);

// A free one-line text annotation, drawn above everything else, resizable by eight handles and edited in
// place. It has no meta-object of its own: its reactions are connected as functors.
class TextItem : public QGraphicsObject {
public:
    enum { Type = QGraphicsItem::UserType + 104 };

    explicit TextItem(const QString& text, QGraphicsItem* parent = nullptr);
    ~TextItem() override;

    const QString& id() const { return m_id; }
    const QString& text() const { return m_text; }
    QFont font() const { return m_font; }
    QColor colorLight() const { return m_colorLight; }
    QColor colorDark() const { return m_colorDark; }
    QSizeF size() const { return m_size; }
    // The in-place editor while editing, null otherwise.
    SingleLineTextItem* editor() const { return m_editor.data(); }
    bool isEditing() const { return !m_editor.isNull(); }

    // Smallest box for the text on one line; an empty text measures like "Text".
    QSizeF naturalSize() const;
    // The text colour of the current theme, or the theme's text colour when that one is unset.
    QColor effectiveColor() const;

    // The box grows when the new text or font needs more room; it never shrinks here.
    void setText(const QString& text);
    void setFont(const QFont& font);
    // Invalid colours are ignored.
    void setColors(const QColor& light, const QColor& dark);

    void startEditing();
    void finishEditing();

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    void applyResize(QGraphicsSceneMouseEvent* event);

private:
    QRectF box() const { return QRectF(QPointF(0, 0), m_size); }
    void growToNaturalSize();
    void closeEditor();

    QString m_id;
    QString m_text;
    QFont m_font;
    QColor m_colorLight;
    QColor m_colorDark;
    QSizeF m_size;
    ResizeDrag m_resize;
    QPointer<SingleLineTextItem> m_editor;
};
