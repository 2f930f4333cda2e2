#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

// Which cell of an entity box: the title, or the name or type cell of a row.
struct CellRef {
    enum Column : int { Title, Name, Type };

    Column column = Title;
    int row = -1;

    static CellRef title() { return {Title, -1}; }
    static CellRef name(int row) { return {Name, row}; }
    static CellRef type(int row) { return {Type, row}; }
    bool operator==(const CellRef& other) const
    {
        return column == other.column && (column == Title || row == other.row);
    }
    bool operator!=(const CellRef& other) const { return !(*this == other); }
};

// One text of an entity box, painted by the box itself: the value the box keeps for its title and for
// each name and type cell. Measured once per change of the text or the font; the shaped line is built
// on the first paint and kept until the text, font or underline change. While a cell is edited, an
// editor item lies over it.
class EntityCell {
public:
    EntityCell();
    ~EntityCell();
    // A copy carries the values, not the shaped line.
    EntityCell(const EntityCell& other);
    EntityCell& operator=(const EntityCell& other);
    EntityCell(EntityCell&& other) noexcept;
    EntityCell& operator=(EntityCell&& other) noexcept;

    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    const QColor& color() const { return m_color; }
    // Top-left corner in the entity's coordinates.
    QPointF pos() const { return m_pos; }
    Qt::Alignment alignment() const { return m_alignment; }
    // Shown in grey while the text is empty.
    const QString& placeholder() const { return m_placeholder; }
    bool isVisible() const { return m_visible; }
    // Underlined over the text without its trailing white space.
    bool isUnderlined() const { return m_underlined; }
    bool isLastRow() const { return m_lastRow; }
    bool isHighlighted() const { return m_highlighted; }
    bool showsEditFrame() const { return m_editFrame; }
    qreal opacity() const { return m_opacity; }
    // Tells the rows of an entity apart while rows come and go (0 for none).
    quint64 key() const { return m_key; }

    // Advance of the text in the cell's font.
    qreal naturalWidth() const;
    // The cell's own rectangle (the one-line editor measures itself the same way): the text or its
    // placeholder with a margin of 2 around it.
    QRectF boundingRect() const;
    // Its width.
    qreal boundingWidth() const;
    // boundingRect() in the entity's coordinates.
    QRectF rect() const { return boundingRect().translated(m_pos); }

    void setText(const QString& text);
    void setFont(const QFont& font);
    void setColor(const QColor& color) { m_color = color; }
    void setPos(const QPointF& pos) { m_pos = pos; }
    void setAlignment(Qt::Alignment alignment);
    void setPlaceholder(const QString& placeholder);
    void setVisible(bool visible) { m_visible = visible; }
    void setUnderlined(bool on);
    void setLastRow(bool on) { m_lastRow = on; }
    void setHighlighted(bool on) { m_highlighted = on; }
    void setShowsEditFrame(bool on) { m_editFrame = on; }
    void setOpacity(qreal opacity) { m_opacity = opacity; }
    void setKey(quint64 key) { m_key = key; }

    // Draws the cell in entity coordinates. On screen the text is drawn as the editor item draws it;
    // without a widget (exports) as filled glyph paths. `frameColor` outlines the edited row on screen;
    // `showHighlight` false leaves the highlight out.
    void paint(QPainter* painter, bool onScreen, const QColor& frameColor, bool showHighlight = true) const;
    // The same in the cell's own coordinates, from the painter's state as it is (transform and opacity
    // set by the caller), without a save around it.
    void paintContents(QPainter* painter, bool onScreen, const QColor& frameColor,
                       bool showHighlight = true) const;

private:
    // Measures on first need after a change of the text, the font or the placeholder.
    void ensureMeasured() const;
    void dropMeasures();
    const QTextLayout& layout() const;
    void paintOnScreen(QPainter* painter) const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    QPointF m_pos;
    QString m_placeholder;
    mutable qreal m_advance = 0;
    mutable qreal m_placeholderAdvance = 0;
    mutable qreal m_fontHeight = 0;
    mutable bool m_measured = false;
    qreal m_opacity = 1.0;
    quint64 m_key = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_visible = true;
    bool m_underlined = false;
    bool m_lastRow = false;
    bool m_highlighted = false;
    bool m_editFrame = false;
    mutable std::unique_ptr<QTextLayout> m_layout;
};
