/*
 * Draws one line of sample text in a given font and colour, inside a box that is measured from
 * that same font.
 */
#include "dialogs/TextPreviewItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

TextPreviewItem::TextPreviewItem()
    : m_text(QStringLiteral("Sample text")), m_font(QStringLiteral("JetBrains Mono"), 12), m_color(Qt::black)
{
}

void TextPreviewItem::setStyle(const QFont& font, const QColor& color)
{
    prepareGeometryChange();
    m_font = font;
    m_color = color;
    update();
}

QRectF TextPreviewItem::boundingRect() const
{
    const QFontMetricsF metrics(m_font);
    // A text 150 wide gives a box of 166, while one 90 wide gives the minimum of 120.
    const qreal w = std::max<qreal>(120.0, metrics.horizontalAdvance(m_text) + 16.0);
    const qreal h = std::max<qreal>(28.0, metrics.height() + 10.0);
    return QRectF(0.0, 0.0, w, h);
}

void TextPreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setFont(m_font);
    // An invalid colour is painted black, though color() still returns it as set.
    painter->setPen(m_color.isValid() ? m_color : QColor(Qt::black));
    painter->drawText(boundingRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
