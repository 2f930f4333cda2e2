#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>

// The sample text of a text style preview, in the edited font and one theme's colour.
class TextPreviewItem : public QGraphicsItem {
public:
    TextPreviewItem();

    // Announces the geometry change first: the bounding rectangle follows the font.
    void setStyle(const QFont& font, const QColor& color);
    QFont font() const { return m_font; }
    QColor color() const { return m_color; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};
