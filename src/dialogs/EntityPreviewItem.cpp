#include "dialogs/EntityPreviewItem.h"

#include <QPainter>

#include <algorithm>

EntityPreviewItem::EntityPreviewItem()
{
    m_scheme.background = QColor(QStringLiteral("#F7F7F7"));
    m_scheme.header = QColor(QStringLiteral("#ECECEC"));
    m_scheme.border = QColor(QStringLiteral("#2E2E2E"));
    m_scheme.text = QColor(QStringLiteral("#111111"));
}

EntityPreviewItem::~EntityPreviewItem() = default;

void EntityPreviewItem::setScheme(const EntityColorScheme& scheme)
{
    m_scheme = scheme;
    update();
}

QRectF EntityPreviewItem::boundingRect() const
{
    return QRectF(0, 0, 220, 164);
}

void EntityPreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = boundingRect();
    const qreal x = r.x();
    const qreal y = r.y();
    const qreal w = r.width();
    painter->setRenderHint(QPainter::Antialiasing, true);

    painter->setPen(QPen(m_scheme.border, 2));
    painter->setBrush(m_scheme.background);
    painter->drawRoundedRect(r, 8, 8);
    painter->setPen(QPen(m_scheme.border, 1));
    painter->drawLine(QPointF(x, y + 32), QPointF(x + w, y + 32));

    painter->setPen(m_scheme.text);
    QFont titleFont = painter->font();
    titleFont.setWeight(QFont::Bold);
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
    painter->setFont(titleFont);
    painter->drawText(QRectF(x, y, w, 32), Qt::AlignCenter, QStringLiteral("customer"));

    QFont base = titleFont;
    base.setWeight(QFont::Normal);
    base.setStyle(QFont::StyleNormal);
    if (titleFont.pointSizeF() > 0)
        base.setPointSizeF(std::max<qreal>(8.0, titleFont.pointSizeF() - 1));
    QFont keyFont = base;
    keyFont.setWeight(QFont::Bold);
    QFont typeFont = base;
    typeFont.setItalic(true);

    int i = 0;
    for (const PreviewSampleRow& row : kPreviewSampleRows) {
        const qreal rowY = y + 40 + 22 * i;
        painter->setFont(i == 0 ? keyFont : base);
        painter->drawText(QRectF(x + 12, rowY, w - 104, 22), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::fromLatin1(row.name));
        painter->setFont(typeFont);
        painter->drawText(QRectF(x + 12 + w - 104, rowY, 80, 22), Qt::AlignRight | Qt::AlignVCenter,
                          QString::fromLatin1(row.type));
        ++i;
    }
}
