#include "diagram/items/TextItem.h"

#include "diagram/items/ThemeManager.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include <algorithm>

void paintTextAsPath(QPainter* painter, const QString& text, const QFont& font, const QRectF& rect,
                     const QColor& color)
{
    if (!painter || text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    bool synthBold = false;
    bool synthItalic = false;
    const QFont renderFont = resolveRenderFont(font, &synthBold, &synthItalic);
    const QFontMetricsF fm(renderFont);
    const QPointF baseline(0, fm.ascent());

    QPainterPath path;
    path.addText(baseline, renderFont, text);
    if (synthItalic) {
        QTransform shear;
        shear.translate(baseline.x(), baseline.y());
        shear.shear(-0.3, 0);
        shear.translate(-baseline.x(), -baseline.y());
        path = shear.map(path);
    }
    const QRectF bounds = path.boundingRect();
    path.translate(rect.left() - bounds.left(), rect.center().y() - bounds.center().y());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (synthBold) {
        painter->setBrush(color);
        painter->setPen(
            QPen(color, std::max(0.05 * fm.height(), 0.55), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        painter->drawPath(path);
    } else {
        painter->fillPath(path, color);
    }
    painter->restore();
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter)
        return;
    const QRectF textRect(4, 2, size_.width() - 8, size_.height() - 4);

    // Exports render the scene without a widget: no frame, no handles, text as glyph paths.
    if (!widget) {
        if (!editor_)
            paintTextAsPath(painter, text_, font_, textRect, effectiveColor());
        return;
    }

    const bool selected = option && option->state.testFlag(QStyle::State_Selected);
    const QColor selection = ThemeManager::instance().colors().selection;
    if (selected) {
        painter->save();
        painter->setPen(QPen(selection, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box());
        painter->restore();
    }
    if (!editor_) {
        painter->save();
        painter->setFont(font_);
        painter->setPen(effectiveColor());
        painter->setClipRect(box(), Qt::IntersectClip);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text_);
        painter->restore();
    }
    if (selected)
        drawResizeHandles(painter, box(), selection);
}
