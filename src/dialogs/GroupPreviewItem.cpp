#include "dialogs/GroupPreviewItem.h"

#include <QPainter>

void GroupPreviewItem::setColors(const QColor& fill, const QColor& border, const QColor& textColor)
{
    m_fill = fill;
    m_border = border;
    m_textColor = textColor;
    update();
}

QRectF GroupPreviewItem::boundingRect() const
{
    return QRectF(0, 0, 220, 150);
}

void GroupPreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    static const char* const kTitleFamily = "JetBrains Mono";
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor border = m_border.isValid() ? m_border : QColor(90, 90, 90);
    painter->setPen(QPen(QBrush(border), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(m_fill.isValid() ? m_fill : QColor(200, 200, 200, 90));
    painter->drawRoundedRect(boundingRect(), 2, 2);
    QFont font(QString::fromLatin1(kTitleFamily), 10);
    font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->setPen(m_textColor.isValid() ? m_textColor : QColor(Qt::black));
    painter->drawText(QRectF(8, 4, 200, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("group_1"));
}
