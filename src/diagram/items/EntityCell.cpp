/*
 * Measures, shapes and paints one line of text. Setters that change the text, font or placeholder
 * drop the cached measures and the shaped line, and const getters rebuild them on demand.
 * naturalWidth() is the plain advance, while boundingRect() also takes in the shaped line and is
 * what the clip, the highlight and the edit frame go by. paint() applies position and opacity
 * around paintContents(), which chooses between shaped text on screen and glyph paths elsewhere.
 */
#include "diagram/items/EntityCell.h"

#include "diagram/items/SingleLineTextItem.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// Defined here, where QTextLayout is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
EntityCell::EntityCell() = default;
EntityCell::~EntityCell() = default;
EntityCell::EntityCell(EntityCell&& other) noexcept = default;
EntityCell& EntityCell::operator=(EntityCell&& other) noexcept = default;

// The members are listed by hand because the unique_ptr to the shaped line cannot be copied, so a
// new field must be added here too or copies lose it. The measures come along and still fit, as
// text and font are the same.
EntityCell::EntityCell(const EntityCell& other)
    : m_text(other.m_text), m_font(other.m_font), m_color(other.m_color), m_pos(other.m_pos),
      m_placeholder(other.m_placeholder), m_advance(other.m_advance),
      m_placeholderAdvance(other.m_placeholderAdvance), m_fontHeight(other.m_fontHeight),
      m_measured(other.m_measured), m_opacity(other.m_opacity), m_key(other.m_key),
      m_alignment(other.m_alignment), m_visible(other.m_visible), m_underlined(other.m_underlined),
      m_lastRow(other.m_lastRow), m_highlighted(other.m_highlighted), m_editFrame(other.m_editFrame)
{
}

EntityCell& EntityCell::operator=(const EntityCell& other)
{
    if (this != &other) {
        // Moving from the copy brings in its empty m_layout, so the old shaped line goes together
        // with the old text.
        EntityCell copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void EntityCell::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    dropMeasures();
}

void EntityCell::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    dropMeasures();
}

void EntityCell::setPlaceholder(const QString& placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    dropMeasures();
}

void EntityCell::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    // Alignment shifts the line but leaves the advances as they are, so only the shaped line is
    // dropped.
    m_alignment = alignment;
    m_layout.reset();
}

void EntityCell::setUnderlined(bool on)
{
    if (on == m_underlined)
        return;
    m_underlined = on;
    m_layout.reset();
}

void EntityCell::dropMeasures()
{
    m_measured = false;
    m_layout.reset();
}

void EntityCell::ensureMeasured() const
{
    if (m_measured)
        return;
    const QFontMetricsF metrics(m_font);
    m_advance = m_text.isEmpty() ? 0.0 : metrics.horizontalAdvance(m_text);
    m_placeholderAdvance = m_placeholder.isEmpty() ? 0.0 : metrics.horizontalAdvance(m_placeholder);
    m_fontHeight = metrics.height();
    m_measured = true;
}

qreal EntityCell::naturalWidth() const
{
    ensureMeasured();
    return m_advance;
}

const QTextLayout& EntityCell::layout() const
{
    if (!m_layout) {
        // Laid out as the editor's document lays out its one block, so that both draw the same pixels.
        m_layout = std::make_unique<QTextLayout>(m_text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setAlignment(m_alignment & Qt::AlignHorizontal_Mask);
        m_layout->setTextOption(option);
        const int underlineEnd = m_underlined ? trailingSpaceFreeLength(m_text) : 0;
        if (underlineEnd > 0) {
            QTextLayout::FormatRange range;
            range.start = 0;
            range.length = underlineEnd;
            range.format.setFontUnderline(true);
            m_layout->setFormats({range});
        }
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        QTextLine line = m_layout->createLine();
        line.setLeadingIncluded(true);
        // Far wider than the text needs: an advance of 50 gives 50 * 2 + 10000 = 10100.
        line.setLineWidth(std::max<qreal>(naturalWidth(), 1.0) * 2 + 1e4);
        // The editor's document makes an unwrapped line as wide as its text's natural width, which
        // counts the overhang of a slanted last glyph, and aligns the advance within that: a right-aligned
        // or centred italic text sits the overhang (or half of it) further right.
        if (m_alignment & (Qt::AlignRight | Qt::AlignHCenter))
            line.setLineWidth(line.naturalTextWidth());
        line.setPosition(QPointF(0, 0));
        m_layout->endLayout();
    }
    return *m_layout;
}

qreal EntityCell::boundingWidth() const
{
    return boundingRect().width();
}

QRectF EntityCell::boundingRect() const
{
    ensureMeasured();
    const qreal shown = m_text.isEmpty() ? m_placeholderAdvance : m_advance;
    // An advance of 40 and a height of 15 give 44 x 19 from (-2, -2); a slanted line with a
    // natural width of 43 extends that to 47.
    const QRectF textRect(-2, -2, shown + 4, m_fontHeight + 4);
    // The laid-out line, as the editor's document measures it: a slanted last glyph may reach past the
    // advance.
    const QTextLayout& shaped = layout();
    const QTextLine line = shaped.lineCount() > 0 ? shaped.lineAt(0) : QTextLine();
    const QRectF lineRect(0, 0, line.isValid() ? line.naturalTextWidth() : 0.0,
                          line.isValid() ? line.height() : 0.0);
    return textRect.united(lineRect.adjusted(-2, -2, 2, 2));
}

void EntityCell::paint(QPainter* painter, bool onScreen, const QColor& frameColor, bool showHighlight) const
{
    if (!painter || !m_visible)
        return;
    painter->save();
    painter->translate(m_pos);
    // Multiplied, not replaced: a painter at 0.5 and a cell at 0.5 draw at 0.25.
    if (m_opacity != 1.0)
        painter->setOpacity(painter->opacity() * m_opacity);
    paintContents(painter, onScreen, frameColor, showHighlight);
    painter->restore();
}

void EntityCell::paintContents(QPainter* painter, bool onScreen, const QColor& frameColor,
                               bool showHighlight) const
{
    const QRectF bounds = boundingRect();
    if (m_highlighted && showHighlight)
        paintCellHighlight(painter, bounds);
    // The path branch handles the placeholder as well and returns before the edit frame, so that
    // frame appears on screen only.
    if (!onScreen) {
        paintTextAsPath(painter, m_text, m_font, m_color, m_alignment, m_underlined, m_placeholder);
        return;
    }
    if (m_text.isEmpty())
        paintCellPlaceholder(painter, bounds, m_font, m_placeholder);
    paintOnScreen(painter);
    if (m_editFrame)
        paintCellEditFrame(painter, bounds, frameColor);
}

void EntityCell::paintOnScreen(QPainter* painter) const
{
    if (m_text.isEmpty())
        return;
    painter->save();
    // The editor clips its drawing to its own rectangle; so does the cell, for the same pixels at the edge.
    painter->setClipRect(boundingRect(), Qt::IntersectClip);
    painter->setPen(m_color);
    layout().draw(painter, QPointF(0, 0));
    painter->restore();
}
