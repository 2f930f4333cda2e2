#pragma once

#include "diagram/items/ResizableBoxItem.h"
#include "diagram/items/SingleLineTextItem.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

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

// A free one-line text annotation, drawn above everything else, resizable by eight handles and edited in
// place. It has no meta-object of its own: its reactions are connected as functors.
class TextItem : public ResizableBoxItem {
public:
    enum { Type = QGraphicsItem::UserType + 104 };

    explicit TextItem(const QString& text, QGraphicsItem* parent = nullptr);
    ~TextItem() override;

    const QString& text() const { return m_text; }
    QFont font() const { return m_font; }
    QColor colorLight() const { return m_colorLight; }
    QColor colorDark() const { return m_colorDark; }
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
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // The natural size, but never below 16 x 12.
    QSizeF minimumBoxSize() const override;
    void requestStyleDialog(ERScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void growToNaturalSize();

    QString m_text;
    QFont m_font;
    QColor m_colorLight;
    QColor m_colorDark;
    QPointer<SingleLineTextItem> m_editor;
};
