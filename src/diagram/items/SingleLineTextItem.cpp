/*
 * Implements a one-line text cell with in-place editing, completion, underlining and row dragging,
 * plus the helpers that paint text as outlines. Editing starts by making the text editable and
 * focused; it ends through Return, Escape, Tab or loss of focus, and these paths meet in
 * leaveEditing(), with guard flags keeping the end from being reported twice. Document changes
 * pass through onContentsChanged(), which cleans the text and drops the cached width and
 * rectangle. The updating_ flag marks the item's own rewrites so that they do not start this
 * again. Signal receivers may delete the item, so code that goes on after reporting checks for
 * that first.
 */
#include "diagram/items/SingleLineTextItem.h"

#include "diagram/items/EntityItem.h"
#include "diagram/style/ThemeManager.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCompleter>
#include <QCursor>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

const qreal kRowDragThreshold = 5.0;
// Y grows downwards, so the negative factor leans the text to the right: a point 10 above the
// baseline moves 3 to the right.
const qreal kItalicShear = -0.3;

bool isBacktabKey(const QKeyEvent* event)
{
    // Shift+Tab can arrive either as its own key code or as Tab with the Shift modifier.
    return event && (event->key() == Qt::Key_Backtab ||
                     (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)));
}

bool isReturnKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isPopupNavigationKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Null for an item without a parent or with a parent of another type, such as the top-level title
// editor of a group; callers then skip the row handling.
EntityItem* parentEntity(const QGraphicsItem* item)
{
    return qgraphicsitem_cast<EntityItem*>(item->parentItem());
}

} // namespace

// Returns a length, not a string: "ab  " gives 2 and a text of blanks gives 0.
int trailingSpaceFreeLength(const QString& text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return n;
}

void paintCellHighlight(QPainter* painter, const QRectF& bounds)
{
    painter->save();
    painter->fillRect(bounds, QColor(0x00, 0x78, 0xd7, 100));
    painter->restore();
}

void paintCellPlaceholder(QPainter* painter, const QRectF& bounds, const QFont& font,
                          const QString& placeholder)
{
    if (placeholder.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::gray);
    painter->setFont(font);
    painter->drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, placeholder);
    painter->restore();
}

void paintCellEditFrame(QPainter* painter, const QRectF& bounds, const QColor& color)
{
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    // The inset of 1 keeps the 1.5 wide stroke, which reaches 0.75 beyond its line, inside the
    // bounds.
    painter->drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 2, 2);
    painter->restore();
}

void paintTextAsPath(QPainter* painter, const QString& text, const QFont& font, const QColor& color,
                     Qt::Alignment alignment, bool underlined, const QString& placeholder)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!text.isEmpty()) {
        GlyphPath glyphs = glyphPathForText(text, font);
        qreal dx = 0;
        if (alignment & Qt::AlignRight) {
            // Moves the right end of the ink to the text's advance width: with an advance of 50
            // and ink ending at 48, the path shifts by 2. The underline below starts from the same
            // dx.
            dx = QFontMetricsF(font).horizontalAdvance(text) - glyphs.path.boundingRect().right();
            if (std::abs(dx) > 1e-12)
                glyphs.path.translate(dx, 0);
            else
                dx = 0;
        }
        drawGlyphPath(painter, glyphs, color);
        if (underlined) {
            // Outlines carry no underline, so it is drawn as a line at least 1 wide, measured with
            // the font actually rendered and ending before trailing blanks.
            const QFontMetricsF fm(glyphs.font);
            const qreal width = fm.horizontalAdvance(text.left(trailingSpaceFreeLength(text)));
            const qreal y = fm.ascent() + fm.underlinePos();
            painter->setPen(QPen(color, std::max(fm.lineWidth(), 1.0)));
            painter->drawLine(QPointF(dx, y), QPointF(dx + width, y));
        }
    } else if (!placeholder.isEmpty()) {
        // The placeholder stays upright even in an italic cell.
        QFont upright = font;
        upright.setStyle(QFont::StyleNormal);
        painter->setFont(upright);
        painter->setPen(Qt::gray);
        painter->drawText(QPointF(0, QFontMetricsF(upright).ascent()), placeholder);
    }
    painter->restore();
}

bool fontHasStyleFace(const QString& family, bool bold, bool italic)
{
    const QStringList styles = QFontDatabase::styles(family);
    // A family the font database does not know counts as having every face, so nothing is
    // synthesised for it.
    if (styles.isEmpty())
        return true;
    for (const QString& style : styles) {
        const bool styleItalic = style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
                                 style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive);
        const bool styleBold = style.contains(QLatin1String("Bold"), Qt::CaseInsensitive) ||
                               style.contains(QLatin1String("Black"), Qt::CaseInsensitive) ||
                               style.contains(QLatin1String("Heavy"), Qt::CaseInsensitive) ||
                               style.contains(QLatin1String("Semibold"), Qt::CaseInsensitive) ||
                               style.contains(QLatin1String("Demi"), Qt::CaseInsensitive);
        // Both properties must match exactly: "Bold Italic" does not count as a Bold face, nor as
        // an Italic one.
        if (styleBold == bold && styleItalic == italic)
            return true;
    }
    return false;
}

// Picks the nearest face the family has and reports what must be imitated: a stroke for bold, a
// shear for italic. Either output pointer may be null.
QFont resolveRenderFont(const QFont& font, bool* synthBold, bool* synthItalic)
{
    // Weights above 500 count as bold, and the result carries just Bold or Normal: 600 is rendered
    // as Bold, 500 as Normal.
    const bool wantBold = font.weight() > 500;
    const bool wantItalic = font.style() != QFont::StyleNormal;
    const QString family = font.family();
    const bool hasBold = fontHasStyleFace(family, true, false);
    const bool hasItalic = fontHasStyleFace(family, false, true);
    const bool hasBoldItalic = fontHasStyleFace(family, true, true);

    QFont result(font);
    bool fakeBold = false;
    bool fakeItalic = false;
    // When the combined face is missing, each property is settled separately. A family with
    // Regular and Bold but no italic faces gives real bold with an imitated slant.
    if (wantBold && wantItalic && !hasBoldItalic) {
        result.setWeight(hasBold ? QFont::Bold : QFont::Normal);
        result.setStyle(hasItalic ? QFont::StyleItalic : QFont::StyleNormal);
        fakeBold = !hasBold;
        fakeItalic = !hasItalic;
    } else {
        // Reached when at most one property is wanted or the combined face exists. Bold alone in a
        // family without a Bold face becomes Normal weight with imitated bold.
        const bool italicMissing = wantItalic && !hasItalic;
        if (wantBold && !hasBold) {
            result.setWeight(QFont::Normal);
            fakeBold = true;
            if (italicMissing) {
                result.setStyle(QFont::StyleNormal);
                fakeItalic = true;
            } else {
                result.setStyle(wantItalic ? QFont::StyleItalic : QFont::StyleNormal);
            }
        } else if (italicMissing) {
            result.setWeight(wantBold ? QFont::Bold : QFont::Normal);
            result.setStyle(QFont::StyleNormal);
            fakeItalic = true;
        } else {
            result.setWeight(wantBold ? QFont::Bold : QFont::Normal);
            result.setStyle(wantItalic ? QFont::StyleItalic : QFont::StyleNormal);
        }
    }
    // Outlines are required to build a path, and with merging off no glyphs are borrowed from
    // other fonts.
    result.setStyleStrategy(
        QFont::StyleStrategy(QFont::NoFontMerging | QFont::ForceOutline | QFont::PreferOutline));
    if (synthBold)
        *synthBold = fakeBold;
    if (synthItalic)
        *synthItalic = fakeItalic;
    return result;
}

GlyphPath glyphPathForText(const QString& text, const QFont& font)
{
    GlyphPath glyphs;
    bool synthItalic = false;
    glyphs.font = resolveRenderFont(font, &glyphs.synthBold, &synthItalic);
    const QFontMetricsF fm(glyphs.font);
    // Places the baseline one ascent down, so the text's top lies at y = 0, where the item's own
    // text starts.
    const QPointF baseline(0, fm.ascent());
    glyphs.path.addText(baseline, glyphs.font, text);
    if (synthItalic) {
        QTransform shear;
        // The shear must pivot on the baseline. Applied around the origin, it would also slide the
        // whole text to the left, by 3 for an ascent of 10.
        shear.translate(baseline.x(), baseline.y());
        shear.shear(kItalicShear, 0);
        shear.translate(-baseline.x(), -baseline.y());
        glyphs.path = shear.map(glyphs.path);
    }
    // Five percent of the height, but at least 0.55: a height of 20 gives 1.0, a height of 10
    // gives 0.55. It is used only when bold is imitated.
    glyphs.boldStrokeWidth = std::max(0.05 * fm.height(), 0.55);
    return glyphs;
}

void drawGlyphPath(QPainter* painter, const GlyphPath& glyphs, const QColor& color)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Stroking the outline in the fill colour thickens the glyphs on both sides of their contour.
    if (glyphs.synthBold) {
        painter->setBrush(color);
        painter->setPen(QPen(color, glyphs.boldStrokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        painter->drawPath(glyphs.path);
    } else {
        painter->fillPath(glyphs.path, color);
    }
    painter->restore();
}

bool isForwardTabKey(const QKeyEvent* event)
{
    if (!event || event->key() == Qt::Key_Backtab)
        return false;
    if (event->key() == Qt::Key_Tab)
        return !(event->modifiers() & Qt::ShiftModifier);
    // Also accepts a key event with another key code whose text is a tab character.
    return event->text() == QLatin1String("\t");
}

// Starts out selectable but not editable; startEditing() adds that. The signals are connected
// after the setup, so preparing the document does not run the content handler. The layout is
// watched as well, because the document can be given a new one.
SingleLineTextItem::SingleLineTextItem(QGraphicsItem* parent) : QGraphicsTextItem(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setupSingleLine();
    contentsConnection_ = connect(document(), &QTextDocument::contentsChanged, this,
                                  &SingleLineTextItem::onContentsChanged, Qt::DirectConnection);
    layoutChangeConnection_ = connect(document(), &QTextDocument::documentLayoutChanged, this,
                                      &SingleLineTextItem::connectDocumentLayout, Qt::DirectConnection);
    connectDocumentLayout();
}

SingleLineTextItem::~SingleLineTextItem()
{
    // Set before anything that can take the focus away, so that focusOutEvent() neither reports an
    // end of editing nor calls the entity.
    destroying_ = true;
    editing_ = false;
    completionEnabled = false;
    if (completer_) {
        // The popup lives in a view's viewport while shown; take it back so it goes with the completer.
        QAbstractItemView* popup = completer_->popup();
        popup->hide();
        completer_->setWidget(nullptr);
        popup->hide();
        popup->setParent(nullptr);
    }
    // Dropping the interaction takes the focus away; nobody hears of that from a half-destroyed item.
    const QSignalBlocker blocker(this);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The base destructors still run after this one, and a late document signal would then reach
    // members that no longer exist.
    for (QMetaObject::Connection* connection :
         {&contentsConnection_, &layoutChangeConnection_, &layoutConnection_, &layoutSizeConnection_}) {
        if (*connection)
            disconnect(*connection);
    }
}

QRectF SingleLineTextItem::boundingRect() const
{
    // Called for every scene query; the cache is dropped wherever its inputs change, so a hit costs
    // no font or text copies.
    if (cachedRectValid_ && (!cachedFromPlaceholder_ || placeholderMatchesCache()))
        return cachedRect_;
    const QRectF baseRect = QGraphicsTextItem::boundingRect();
    const QFontMetricsF fm(font());
    // An empty cell shows its placeholder, which must lie inside the rectangle to be painted at all.
    const QString text = toPlainText();
    cachedFromPlaceholder_ = text.isEmpty();
    // The text's advance is the one naturalWidth() keeps: shaped once for both.
    const qreal advance = cachedFromPlaceholder_ ? fm.horizontalAdvance(placeholderText) : naturalWidth();
    // A margin of 2 on each side: an advance of 50 and a height of 16 give 54 x 20 from (-2, -2).
    // The union with the document's own rectangle covers whichever is larger.
    const QRectF textRect(-2, -2, advance + 4, fm.height() + 4);
    cachedRect_ = textRect.united(baseRect.adjusted(-2, -2, 2, 2));
    cachedPlaceholder_ = cachedFromPlaceholder_ ? placeholderText : QString();
    cachedRectValid_ = true;
    return cachedRect_;
}

// Nothing here drops the cache when placeholderText is changed, so the cached rectangle of an
// empty cell is checked against it on each call.
bool SingleLineTextItem::placeholderMatchesCache() const
{
    // The cached copy shares the string's data, so an untouched placeholder has the same characters
    // at the same address; any assignment or edit gives it other data.
    if (placeholderText.constData() == cachedPlaceholder_.constData() &&
        placeholderText.size() == cachedPlaceholder_.size())
        return true;
    if (placeholderText != cachedPlaceholder_)
        return false;
    // Equal text in another buffer: taking over this copy lets the next call succeed on the
    // address test.
    cachedPlaceholder_ = placeholderText;
    return true;
}

// The highlight goes behind the text and the edit frame above it. Without a widget, a cell that is
// not being edited is painted as outlines and gets no frame; a cell being edited takes the normal
// path and hides its placeholder.
void SingleLineTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    applyUnderlineFormat();

    if (highlighted)
        paintCellHighlight(painter, boundingRect());

    if (!widget && !editing_) {
        paintAsPath(painter);
        return;
    }

    if (!editing_ && document()->isEmpty())
        paintCellPlaceholder(painter, boundingRect(), font(), placeholderText);

    QGraphicsTextItem::paint(painter, option, widget);

    if (showEditFrame && widget)
        paintCellEditFrame(painter, boundingRect(), ThemeManager::instance().colors().edgeSelection);
}

void SingleLineTextItem::setupSingleLine()
{
    QTextDocument* doc = document();
    // Without the document margin the text begins at the item's origin, which matches the outline
    // painting.
    doc->setDocumentMargin(0);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    setTextWidth(-1);
}

void SingleLineTextItem::setAlignment(Qt::Alignment alignment)
{
    // Stored for paintAsPath(), which does not consult the document's text option.
    alignment_ = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    invalidateBoundingRect();
    update();
}

void SingleLineTextItem::startEditing()
{
    // The text is made editable before it takes the focus. Selecting everything lets the first
    // typed character replace the old content.
    setupSingleLine();
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
    setFocus(Qt::MouseFocusReason);
    editing_ = true;
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    updateCompleter();
    // A content change is what normally opens the popup; an empty type cell offers every name at once.
    if (completionEnabled && document()->isEmpty())
        showCompletions();
    update();
}

void SingleLineTextItem::setUnderlined(bool on)
{
    underlined_ = on;
    // Has no effect on the formats while the cell is empty; onContentsChanged() applies the flag
    // once there is text.
    applyUnderlineFormat();
}

void SingleLineTextItem::applyUnderlineFormat()
{
    if (updating_)
        return;
    QFont itemFont = font();
    // An underline in the item's font would also run below trailing blanks, so it is removed there
    // and carried by character formats instead.
    if (itemFont.underline()) {
        itemFont.setUnderline(false);
        setFont(itemFont);
    }
    const QString text = toPlainText();
    if (text.isEmpty())
        return;
    const int n = trailingSpaceFreeLength(text);
    const int underlineEnd = underlined_ ? n : 0;

    // Formats change only when they differ: paint() calls this, and every change would schedule
    // another paint and another undo step.
    bool matches = true;
    for (QTextBlock block = document()->begin(); block.isValid() && matches; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = fragment.position();
            const int end = start + fragment.length();
            const bool fragmentUnderlined = fragment.charFormat().fontUnderline();
            // A fragment must lie wholly before or wholly after the end of the underline. For "id
            // " the end is 2: a single fragment from 0 to 4 fails whether underlined or not, while
            // 0 to 2 underlined and 2 to 4 plain match.
            const bool wantAll = end <= underlineEnd;
            const bool wantNone = start >= underlineEnd;
            if ((fragmentUnderlined && !wantAll) || (!fragmentUnderlined && !wantNone)) {
                matches = false;
                break;
            }
        }
    }
    if (matches)
        return;

    // Merging formats makes the document report a content change; the flag stops that from leading
    // back here.
    updating_ = true;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setFontUnderline(false);
    cursor.mergeCharFormat(plain);
    if (underlineEnd > 0) {
        cursor.setPosition(0);
        cursor.setPosition(underlineEnd, QTextCursor::KeepAnchor);
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        cursor.mergeCharFormat(underline);
    }
    updating_ = false;
}

void SingleLineTextItem::stripTabs()
{
    const QString text = toPlainText();
    if (!text.contains(QLatin1Char('\t')))
        return;
    const int position = textCursor().position();
    // The cursor keeps its place among the remaining characters.
    const int tabsBefore = text.left(position).count(QLatin1Char('\t'));
    updating_ = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // Deleting from the end keeps the positions of the tabs still to come valid. The edit block
    // makes all deletions one undo step.
    for (int i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == QLatin1Char('\t')) {
            cursor.setPosition(i);
            cursor.deleteChar();
        }
    }
    cursor.endEditBlock();
    updating_ = false;
    // The character count includes the final paragraph separator. For "a", tab, "b" with the
    // cursor at 3, one tab lies before it and it ends at 2.
    const int length = document()->characterCount() - 1;
    QTextCursor moved = textCursor();
    moved.setPosition(std::max(0, std::min(length, position - tabsBefore)));
    setTextCursor(moved);
}

void SingleLineTextItem::pauseLayout()
{
    // A second pause must not overwrite the saved page size with the null one. Pauses do not nest:
    // the first resumeLayout() ends them.
    if (layoutPaused_)
        return;
    // A document whose page size is null (0 x 0) is not laid out on changes.
    pausedPageSize_ = document()->pageSize();
    document()->setPageSize(QSizeF(0, 0));
    layoutPaused_ = true;
}

void SingleLineTextItem::resumeLayout()
{
    if (!layoutPaused_)
        return;
    layoutPaused_ = false;
    document()->setPageSize(pausedPageSize_);
    // Changes made during the pause were not laid out, so the cached rectangle may be outdated.
    invalidateBoundingRect();
}

qreal SingleLineTextItem::naturalWidth() const
{
    // The entity asks for every row whenever one row changes: text shaping only for a cell whose text
    // or font changed since.
    const QFont current = font();
    // Text changes clear the valid flag in onContentsChanged(); a changed font is noticed here by
    // comparison.
    if (!naturalWidthValid_ || current != naturalWidthFont_) {
        naturalWidth_ = QFontMetricsF(current).horizontalAdvance(toPlainText());
        naturalWidthFont_ = current;
        naturalWidthValid_ = true;
    }
    return naturalWidth_;
}

void SingleLineTextItem::paintAsPath(QPainter* painter)
{
    paintTextAsPath(painter, toPlainText(), font(), defaultTextColor(), alignment_, underlined_,
                    placeholderText);
}

bool SingleLineTextItem::sceneEvent(QEvent* event)
{
    // Tab and Backtab end editing here, before the scene's focus navigation could take them.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (isForwardTabKey(keyEvent) || isBacktabKey(keyEvent)) {
            // Accepting the override makes the key arrive as an ordinary key press instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (isBacktabKey(keyEvent)) {
            finishViaTabKey(true);
            event->accept();
            return true;
        }
        if (isForwardTabKey(keyEvent)) {
            finishViaTabKey(false);
            event->accept();
            return true;
        }
    }
    return QGraphicsTextItem::sceneEvent(event);
}

void SingleLineTextItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Within an entity the right click opens the entity's menu and never reaches the text;
        // elsewhere it falls through to the base class.
        if (EntityItem* entity = parentEntity(this)) {
            entity->showContextMenu(event->screenPos(), event->modifiers());
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && rowDragEnabled) {
        pressPos_ = event->pos();
        dragging_ = false;
    }
    QGraphicsTextItem::mousePressEvent(event);
}

void SingleLineTextItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Only rows of an entity move. While editing, a drag selects text instead of moving the row.
    EntityItem* entity = parentEntity(this);
    if (rowDragEnabled && entity && !editing_ && (event->buttons() & Qt::LeftButton)) {
        if (dragging_) {
            entity->onAttributeDragMoved(mapToItem(entity, event->pos()));
            event->accept();
            return;
        }
        // The distance must exceed 5, so an offset of (3, 4) does not start a drag yet. The start
        // is signalled once; later moves go straight to the entity.
        if (QLineF(pressPos_, event->pos()).length() > kRowDragThreshold) {
            dragging_ = true;
            setCursor(Qt::ClosedHandCursor);
            emit dragStarted(this, event->scenePos());
            event->accept();
            return;
        }
    }
    QGraphicsTextItem::mouseMoveEvent(event);
}

void SingleLineTextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (dragging_) {
        // Cleared before the entity is called, so the item no longer counts as dragging while the
        // rows are settled.
        dragging_ = false;
        unsetCursor();
        if (EntityItem* entity = parentEntity(this))
            entity->finishAttributeDrag();
        event->accept();
        return;
    }
    QGraphicsTextItem::mouseReleaseEvent(event);
}

void SingleLineTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    startEditing();
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void SingleLineTextItem::keyPressEvent(QKeyEvent* event)
{
    // A visible popup with nothing to offer acts as if it were not there.
    if (isPopupVisible() && !hasCompletionRows())
        hidePopup();
    const bool popupShown = isPopupVisible();

    if (event->key() == Qt::Key_Escape) {
        // With a popup open, Escape closes just that; the next press ends editing. The typed text
        // is kept and reported as on any other loss of focus.
        hidePopup();
        if (!popupShown)
            endEditingByFocusLoss();
        event->accept();
        return;
    }

    if (isReturnKey(event)) {
        // Shift+Return, or Return in the last row, asks for a new row and does not end editing
        // itself. A popup choice is accepted first, so the cell holds its final text when the
        // signal goes out.
        const bool newRow = (event->modifiers() & Qt::ShiftModifier) || isLastRow;
        if (popupShown)
            acceptPopupSelection();
        else
            hidePopup();
        if (newRow)
            emit newAttributeRequested();
        else
            endEditingByFocusLoss();
        event->accept();
        return;
    }

    if (popupShown && isPopupNavigationKey(event)) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        // Through the completer's filter (it wraps around at the ends), then the list itself. Never through
        // the application: its shortcut-override step would hand the key to the completer's widget,
        // which these cells do not set.
        QAbstractItemView* popup = completer_->popup();
        // The casts are needed because both functions are protected in the Qt classes but public
        // in QObject.
        if (!static_cast<QObject*>(completer_)->eventFilter(popup, &copy))
            static_cast<QObject*>(popup)->event(&copy);
        event->accept();
        return;
    }

    QGraphicsTextItem::keyPressEvent(event);
    invalidateBoundingRect();
    // Keys the text does not use are accepted too and so do not travel on to parent items.
    event->accept();
}

void SingleLineTextItem::focusInEvent(QFocusEvent* event)
{
    if (EntityItem* entity = parentEntity(this))
        entity->cellFocusChanged(this, true);
    QGraphicsTextItem::focusInEvent(event);
}

void SingleLineTextItem::focusOutEvent(QFocusEvent* event)
{
    if (destroying_) {
        QGraphicsTextItem::focusOutEvent(event);
        return;
    }
    // A click into the completion popup takes the focus for a moment; editing goes on.
    if (isFocusInPopup(QCursor::pos())) {
        event->accept();
        return;
    }
    // False means that a receiver deleted this item, after which no member may be touched.
    if (!leaveEditing(true))
        return;
    QGraphicsTextItem::focusOutEvent(event);
    if (EntityItem* entity = parentEntity(this))
        entity->cellFocusChanged(this, false);
}

void SingleLineTextItem::onContentsChanged()
{
    // Every change of the text, the item's own rewrites included.
    naturalWidthValid_ = false;
    if (updating_)
        return;
    // Tabs go first, so the underline is measured on the final text. Both steps run with updating_
    // set and do not re-enter this handler beyond its first check.
    stripTabs();
    applyUnderlineFormat();
    invalidateBoundingRect();
    update();
    // Inserting a completion changes the text too and must not open the popup again.
    if (editing_ && completionEnabled && !applyingCompletion_)
        showCompletions();
}

// The raised guard keeps the focus loss caused by clearFocus() from sending its own report, so
// receivers get a single signal, with the direction. Tab accepts the popup's choice, Backtab drops
// it. If no focus-out arrived, the second leaveEditing() call still ends the editing state.
void SingleLineTextItem::finishViaTabKey(bool backtab)
{
    const QPointer<SingleLineTextItem> self(this);
    if (backtab)
        hidePopup();
    else
        acceptPopupSelection();
    // A reference to a member, so it may be written at the end only while the item still exists.
    bool& guard = backtab ? backtabGuard_ : tabGuard_;
    guard = true;
    clearFocus();
    if (!self)
        return;
    leaveEditing(false);
    emit editingFinished(this, !backtab, backtab);
    if (self)
        guard = false;
}

void SingleLineTextItem::endEditingByFocusLoss()
{
    const QPointer<SingleLineTextItem> self(this);
    clearFocus();
    // Without an active scene no focus-out arrives; the end of editing is still reported once.
    if (self && (editing_ || (textInteractionFlags() & Qt::TextEditable)))
        leaveEditing(true);
}

// Safe to call repeatedly: the editable flag is removed before the signal goes out, so one editing
// session is reported at most once here. Returns false if the item was deleted during the signal.
bool SingleLineTextItem::leaveEditing(bool report)
{
    editing_ = false;
    hidePopup();
    if (textInteractionFlags() & Qt::TextEditable) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (report && !tabGuard_ && !backtabGuard_) {
            // A receiver may delete this editor while the signal is handled.
            const QPointer<SingleLineTextItem> self(this);
            emit editingFinished(this, false, false);
            if (!self)
                return false;
        }
    }
    // A silent call leaves the guards alone; finishViaTabKey() is still using its own at that
    // point.
    if (report) {
        tabGuard_ = false;
        backtabGuard_ = false;
    }
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    invalidateBoundingRect();
    return true;
}

void SingleLineTextItem::connectDocumentLayout()
{
    // Signals of a replaced layout must no longer arrive, and each call leaves one connection per
    // signal.
    if (layoutConnection_)
        disconnect(layoutConnection_);
    if (layoutSizeConnection_)
        disconnect(layoutSizeConnection_);
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layoutConnection_ = connect(layout, &QAbstractTextDocumentLayout::update, this,
                                &SingleLineTextItem::invalidateBoundingRect, Qt::DirectConnection);
    layoutSizeConnection_ = connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
                                    &SingleLineTextItem::invalidateBoundingRect, Qt::DirectConnection);
    invalidateBoundingRect();
}

void SingleLineTextItem::invalidateBoundingRect()
{
    // The scene is told while the old rectangle is still cached, so it can read the area being
    // left. If none was handed out since the last change, there is nothing to announce.
    if (cachedRectValid_)
        prepareGeometryChange();
    cachedRectValid_ = false;
}
