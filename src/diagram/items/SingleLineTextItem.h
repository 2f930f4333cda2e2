#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsTextItem>
#include <QMetaObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QCompleter;
class QKeyEvent;
class QPainter;
class QPoint;
class QStringListModel;
class QWidget;

// True when the font database lists a face of `family` that is bold exactly when `bold` is asked and
// italic exactly when `italic` is asked; true as well for a family that lists no styles at all.
bool fontHasStyleFace(const QString& family, bool bold, bool italic);

// A copy of `font` adjusted to the faces its family has, for drawing text as glyph paths. The flags say
// what the caller must imitate: a missing bold by stroking the path, a missing italic by shearing it
// (-0.3). Either pointer may be null.
QFont resolveRenderFont(const QFont& font, bool* synthBold, bool* synthItalic);

// Text as glyphs for the exports: the path has its baseline at (0, ascent of `font`) and a missing italic
// already sheared in; a missing bold is imitated when the path is drawn.
struct GlyphPath {
    QPainterPath path;
    QFont font; // the font the glyphs come from (resolveRenderFont)
    bool synthBold = false;
    qreal boldStrokeWidth = 0;
};
GlyphPath glyphPathForText(const QString& text, const QFont& font);
// Fills the glyphs in `color`, and strokes their outline as well where a bold face is imitated.
void drawGlyphPath(QPainter* painter, const GlyphPath& glyphs, const QColor& color);

// The length of the text without its trailing white space (what an underline covers).
int trailingSpaceFreeLength(const QString& text);

// The parts of a cell's look that the one-line editor and the cells an entity paints share, each inside a
// save and restore of the painter: the highlight of a row of the selected relationship, the grey
// placeholder of an empty cell, the frame of the edited row.
void paintCellHighlight(QPainter* painter, const QRectF& bounds);
void paintCellPlaceholder(QPainter* painter, const QRectF& bounds, const QFont& font,
                          const QString& placeholder);
void paintCellEditFrame(QPainter* painter, const QRectF& bounds, const QColor& color);
// A one-line text for the exports: filled glyph paths with the baseline at the font's ascent, a
// right-aligned text moved so that its ink ends at its advance, the underline drawn as a line; an empty
// text shows its placeholder.
void paintTextAsPath(QPainter* painter, const QString& text, const QFont& font, const QColor& color,
                     Qt::Alignment alignment, bool underlined, const QString& placeholder);

// Tab without Shift, or any key event whose text is exactly one tab character; false for Backtab.
bool isForwardTabKey(const QKeyEvent* event);

// One-line in-place editor of the diagram: entity title and row cells, text item text, group title.
// Editing starts on a double click or startEditing() and ends on Tab, Backtab, Return, Enter, Escape or
// loss of focus, reported once through editingFinished(); the typed text is always kept.
class SingleLineTextItem : public QGraphicsTextItem {
    Q_OBJECT

public:
    explicit SingleLineTextItem(QGraphicsItem* parent = nullptr);
    ~SingleLineTextItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // No wrapping, no document margin, no fixed text width.
    void setupSingleLine();

    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }

    // Makes the text editable, takes the focus and selects all of it.
    void startEditing();
    bool isEditing() const { return editing_; }
    // Ends editing as a loss of focus does (the typed text kept, the end reported once).
    void finishEditing() { endEditingByFocusLoss(); }

    // The underline is a character format over the text without its trailing white space.
    void setUnderlined(bool on);
    bool isUnderlined() const { return underlined_; }
    void applyUnderlineFormat();
    void stripTabs();

    // Defers the document's layout while an owner sets up a new cell's text, font, alignment and formats
    // one after the other (each would lay the text out again); resumeLayout() lays it out once. Nothing
    // in between may read the cell's geometry or change its text width.
    void pauseLayout();
    void resumeLayout();

    // Advance of the plain text in the item's font; measured once per change of the text or the font.
    qreal naturalWidth() const;

    // Draws the text as filled glyph paths (exports render the scene without a widget).
    void paintAsPath(QPainter* painter);

    // Type-name completion (only for cells with completionEnabled).
    void updateCompleter();
    void showCompletions();
    void attachPopup(QWidget* viewport);
    void applyCompletion(const QString& text);
    void acceptPopupSelection();
    bool isFocusInPopup(const QPoint& globalPos) const;
    // The completer, or null until a completion-enabled cell first needed one.
    QCompleter* completer() const { return completer_; }

    // `suggestion` re-cased to follow the letter case of what the user typed.
    static QString recaseSuggestion(const QString& suggestion, const QString& typed);

    // Set directly by the owning item; after `highlighted` and `showEditFrame` the owner repaints.
    bool isLastRow = false;
    QString placeholderText;
    bool rowDragEnabled = false;
    bool highlighted = false;
    bool showEditFrame = false;
    bool completionEnabled = false;

signals:
    void editingFinished(SingleLineTextItem* who, bool viaTab = false, bool viaBacktab = false);
    void newAttributeRequested();
    void dragStarted(SingleLineTextItem* who, QPointF scenePos);

protected:
    bool sceneEvent(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onContentsChanged();
    // Ends editing for Tab (taking the popup's suggestion) or Backtab, reporting it once.
    void finishViaTabKey(bool backtab);
    // Clears the focus; the focus-out handling then ends editing and reports it once.
    void endEditingByFocusLoss();
    // The focus-out part of ending an edit; false when a receiver of editingFinished deleted this item.
    bool leaveEditing(bool report);
    void invalidateBoundingRect();
    // Follows the document's layout: every relayout (text, formats, default font, text width) drops the
    // cached rectangle after the base item has taken the new document size.
    void connectDocumentLayout();
    bool placeholderMatchesCache() const;
    bool isPopupVisible() const;
    bool hasCompletionRows() const;
    void hidePopup();
    // Takes the popup's current row, or its first one; false when it had none to take.
    bool takeCurrentOrFirstCompletion();
    void placePopup(QWidget* viewport);

    // naturalWidth: the text's advance and the font it was measured in; dropped on every text change.
    bool layoutPaused_ = false;
    QSizeF pausedPageSize_;
    mutable qreal naturalWidth_ = 0;
    mutable QFont naturalWidthFont_;
    mutable bool naturalWidthValid_ = false;
    mutable QRectF cachedRect_;
    mutable bool cachedRectValid_ = false;
    // The placeholder is a plain member its owner assigns, so a rectangle measured from it keeps a copy.
    mutable bool cachedFromPlaceholder_ = false;
    mutable QString cachedPlaceholder_;
    QMetaObject::Connection contentsConnection_;
    QMetaObject::Connection layoutConnection_;
    QMetaObject::Connection layoutSizeConnection_;
    QMetaObject::Connection layoutChangeConnection_;
    bool editing_ = false;
    bool tabGuard_ = false;
    bool backtabGuard_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
    bool underlined_ = false;
    bool updating_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool applyingCompletion_ = false;
    QCompleter* completer_ = nullptr;
    QStringListModel* completionModel_ = nullptr;
    bool popupConnected_ = false;
    QMetaObject::Connection viewportGuard_;
    bool destroying_ = false;
};
