/*
 * Draws the annotation in two ways: with a widget as ordinary text, plus frame and handles when
 * selected, and without one as filled glyph paths. While an editor is open, both ways leave the
 * text out, since the editor shows it.
 */
#include "diagram/items/TextItem.h"

#include "diagram/style/ThemeManager.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

void paintTextAsPath(QPainter* painter, const QString& text, const QFont& font, const QRectF& rect,
                     const QColor& color)
{
    if (!painter || text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    GlyphPath glyphs = glyphPathForText(text, font);
    const QRectF bounds = glyphs.path.boundingRect();
    // Glyph bounds that start at 1 and have their centre at -5 move by 3 and 15 into a rectangle
    // that starts at 4 with its centre at 10. Nothing is scaled to fit here.
    glyphs.path.translate(rect.left() - bounds.left(), rect.center().y() - bounds.center().y());
    drawGlyphPath(painter, glyphs, color);
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!painter)
        return;
    const QRectF textRect(4, 2, m_size.width() - 8, m_size.height() - 4);

    // Exports render the scene without a widget: no frame, no handles, text as glyph paths.
    if (!widget) {
        if (!m_editor)
            paintTextAsPath(painter, m_text, m_font, textRect, effectiveColor());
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
    if (!m_editor) {
        painter->save();
        painter->setFont(m_font);
        painter->setPen(effectiveColor());
        painter->setClipRect(box(), Qt::IntersectClip);
        // TextDontClip lets glyphs reach into the margins; the clip set above stops them at the
        // box.
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_text);
        painter->restore();
    }
    if (selected)
        drawResizeHandles(painter, box(), selection);
}
