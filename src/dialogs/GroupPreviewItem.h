#pragma once

#include <QColor>
#include <QGraphicsItem>

// A sample group frame for the group style previews; invalid colours paint their fallbacks.
class GroupPreviewItem : public QGraphicsItem {
public:
    GroupPreviewItem() = default;

    void setColors(const QColor& fill, const QColor& border, const QColor& textColor);
    QColor fill() const { return m_fill; }
    QColor border() const { return m_border; }
    QColor textColor() const { return m_textColor; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QColor m_fill;
    QColor m_border;
    QColor m_textColor;
};
