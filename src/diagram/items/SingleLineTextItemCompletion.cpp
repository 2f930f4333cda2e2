/*
 * Offers data type names for the cell being edited and writes the chosen one into it.
 * showCompletions runs a whole showing: updateCompleter refills the model for the diagram's
 * dialect, the names take on the case of the typed text, the completer filters them by prefix, and
 * attachPopup and placePopup put the list inside the view. A click, the completer's own signal and
 * acceptPopupSelection all end in applyCompletion, which replaces the cell's text and hides the
 * list. The completer is made on first need, so the methods that use it test for null.
 */
#include "diagram/items/SingleLineTextItem.h"

#include "diagram/scene/ERScene.h"
#include "model/DialectCatalogue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QStringListModel>
#include <QTextCursor>

#include <algorithm>

namespace {

const int kMaxVisibleCompletions = 10;
const int kMinPopupWidth = 220;
const int kPopupGap = 2;

bool isUpperLetter(QChar c)
{
    return c.isLetter() && c.category() == QChar::Letter_Uppercase;
}

bool isLowerLetter(QChar c)
{
    return c.isLetter() && c.category() == QChar::Letter_Lowercase;
}

QGraphicsView* firstView(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    const QList<QGraphicsView*> views = scene->views();
    return views.isEmpty() ? nullptr : views.first();
}

} // namespace

// The case of the typed letters decides: for VARCHAR, "va" gives varchar, "VA" gives VARCHAR and
// "Va" gives Varchar. Text without a letter, the empty one included, leaves the suggestion as it
// is.
QString SingleLineTextItem::recaseSuggestion(const QString& suggestion, const QString& typed)
{
    bool hasLetter = false;
    bool hasUpper = false;
    bool hasLower = false;
    for (const QChar c : typed) {
        if (!c.isLetter())
            continue;
        hasLetter = true;
        hasUpper = hasUpper || isUpperLetter(c);
        hasLower = hasLower || isLowerLetter(c);
    }
    if (!hasLetter)
        return suggestion;
    if (hasUpper && !hasLower)
        return suggestion.toUpper();
    if (hasLower && !hasUpper)
        return suggestion.toLower();

    // Mixed case: follow the typed letters position by position, then keep the case of the last one.
    QString result = suggestion;
    bool upper = true;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (!c.isLetter())
            continue;
        if (i < typed.size() && typed.at(i).isLetter())
            upper = isUpperLetter(typed.at(i));
        result[i] = upper ? c.toUpper() : c.toLower();
    }
    return result;
}

void SingleLineTextItem::updateCompleter()
{
    if (!completionEnabled)
        return;
    QString dialect;
    if (const auto* diagram = qobject_cast<const ERScene*>(scene()))
        dialect = diagram->dialect();
    const QStringList names = dataTypesForDialect(dialect);
    if (names.isEmpty()) {
        hidePopup();
        return;
    }
    // Built once: the completer belongs to this item and the model to the completer, so both go
    // when the item does.
    if (!completer_) {
        completer_ = new QCompleter(this);
        completer_->setCompletionMode(QCompleter::PopupCompletion);
        completer_->setCaseSensitivity(Qt::CaseInsensitive);
        completer_->setFilterMode(Qt::MatchStartsWith);
        completer_->setMaxVisibleItems(kMaxVisibleCompletions);
        completer_->setWrapAround(true);
        completionModel_ = new QStringListModel(completer_);
        completer_->setModel(completionModel_);
        connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
                &SingleLineTextItem::applyCompletion);
    }
    // The names go in as dataTypesForDialect gives them, which undoes the recasing of the last
    // showCompletions.
    completionModel_->setStringList(names);
    completer_->popup()->setFont(font());
}

void SingleLineTextItem::showCompletions()
{
    if (!completionEnabled || !editing_)
        return;
    updateCompleter();
    if (!completer_)
        return;
    if (!completionModel_ || completionModel_->rowCount() == 0) {
        hidePopup();
        return;
    }
    const QString typed = toPlainText().trimmed();
    QStringList names = completionModel_->stringList();
    for (QString& name : names)
        name = recaseSuggestion(name, typed);
    // The new list goes in before the prefix is set, so that the matches counted below are the
    // recased names. Matching ignores case: the recasing changes what is shown and inserted, not
    // which names match.
    completionModel_->setStringList(names);
    completer_->setCompletionPrefix(typed);

    const int count = completer_->completionCount();
    if (count == 0) {
        hidePopup();
        return;
    }
    QAbstractItemModel* matches = completer_->completionModel();
    // A single match equal to the typed text has nothing to add: "date" closes the list when DATE
    // is the only match, but keeps it open while DATETIME matches too.
    if (!typed.isEmpty() && count == 1 &&
        matches->index(0, 0).data().toString().compare(typed, Qt::CaseInsensitive) == 0) {
        hidePopup();
        return;
    }

    QGraphicsView* view = firstView(scene());
    QWidget* viewport = view ? view->viewport() : nullptr;
    if (!viewport) {
        hidePopup();
        return;
    }
    // Attaching comes first: placePopup works in viewport coordinates, which fit only once the
    // viewport is the popup's parent.
    attachPopup(viewport);
    placePopup(viewport);
    QAbstractItemView* popup = completer_->popup();
    popup->raise();
    popup->show();
    if (matches->rowCount() > 0 && !popup->currentIndex().isValid())
        popup->setCurrentIndex(matches->index(0, 0));
}

void SingleLineTextItem::attachPopup(QWidget* viewport)
{
    if (!completer_ || !viewport)
        return;
    QAbstractItemView* popup = completer_->popup();
    // Inside the viewport the list never takes the focus from the cell, as a popup window would.
    if (popup->parentWidget() != viewport || popup->isWindow()) {
        popup->hide();
        // Qt::Widget drops the window flags the completer gave the popup. setParent also hides it,
        // so the caller has to show it again.
        popup->setParent(viewport, Qt::Widget);
        // The completer owns the popup: take it back before the viewport would delete it with its children.
        disconnect(viewportGuard_);
        viewportGuard_ = connect(viewport, &QObject::destroyed, this, [this]() {
            if (!completer_)
                return;
            QAbstractItemView* list = completer_->popup();
            list->hide();
            list->setParent(nullptr);
        });
    }
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setFocusPolicy(Qt::NoFocus);
    popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup->setSelectionMode(QAbstractItemView::SingleSelection);
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    popup->setFont(font());
    // attachPopup runs for each showing, so without this flag each one would connect another
    // handler to clicked.
    if (!popupConnected_) {
        connect(popup, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            if (index.isValid() && index.model())
                applyCompletion(index.data(Qt::DisplayRole).toString());
        });
        popupConnected_ = true;
    }
}

void SingleLineTextItem::placePopup(QWidget* viewport)
{
    QGraphicsView* view = firstView(scene());
    if (!completer_ || !view || !viewport)
        return;
    QAbstractItemView* popup = completer_->popup();
    const QRectF cell = mapRectToScene(boundingRect());
    const QPoint bottomLeft = view->mapFromScene(cell.bottomLeft());
    const QPoint topLeft = view->mapFromScene(cell.topLeft());
    const QPoint bottomRight = view->mapFromScene(cell.bottomRight());

    int rowHeight = popup->sizeHintForRow(0);
    if (rowHeight < 1)
        rowHeight = QFontMetrics(popup->font()).lineSpacing() + 4;
    const int rows = std::min(completer_->completionCount(), kMaxVisibleCompletions);
    const int height = rowHeight * rows + 2 * popup->frameWidth();
    const int width = std::max(kMinPopupWidth, bottomRight.x() - topLeft.x());

    // Below the cell, or above it when the viewport ends first; shifted left at the right edge.
    int y = bottomLeft.y() + kPopupGap;
    // Three rows of 20 and a frame of 1 make a height of 62: in a viewport 400 high, a cell from
    // 360 to 380 would put the list at 382 to 444, so it goes to 360 - 62 - 2 = 296.
    if (viewport->height() < y + height)
        y = topLeft.y() - height - kPopupGap;
    y = std::max(0, y);
    int x = bottomLeft.x();
    if (viewport->width() < x + width)
        x = viewport->width() - width;
    x = std::max(0, x);
    popup->setGeometry(x, y, width, height);
}

void SingleLineTextItem::applyCompletion(const QString& text)
{
    if (text.isEmpty())
        return;
    // Raised only while the text is replaced, so that code run by that change can tell it from
    // typing.
    applyingCompletion_ = true;
    QTextCursor cursor = textCursor();
    // Selecting the document and inserting replaces the whole text as an edit; setPlainText would
    // clear the undo history.
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    setTextCursor(cursor);
    applyingCompletion_ = false;
    hidePopup();
    invalidateBoundingRect();
    update();
    setFocus(Qt::OtherFocusReason);
}

// applyCompletion hides the list itself, so hidePopup is needed here only when nothing was taken.
void SingleLineTextItem::acceptPopupSelection()
{
    if (!isPopupVisible() || !takeCurrentOrFirstCompletion())
        hidePopup();
}

// Does not ask whether the list is visible: a hidden one can still have matches, so the caller
// checks first, as acceptPopupSelection does.
bool SingleLineTextItem::takeCurrentOrFirstCompletion()
{
    if (!completer_)
        return false;
    QModelIndex index = completer_->popup()->currentIndex();
    QAbstractItemModel* matches = completer_->completionModel();
    if (!index.isValid() && matches && matches->rowCount() > 0)
        index = matches->index(0, 0);
    if (!index.isValid())
        return false;
    applyCompletion(index.data(Qt::DisplayRole).toString());
    return true;
}

// Tests a screen position, not the keyboard focus. The visibility test comes first because it also
// guarantees a completer for the lines after it.
bool SingleLineTextItem::isFocusInPopup(const QPoint& globalPos) const
{
    if (!isPopupVisible())
        return false;
    const QAbstractItemView* popup = completer_->popup();
    if (popup->rect().contains(popup->mapFromGlobal(globalPos)))
        return true;
    for (const QWidget* w = QApplication::widgetAt(globalPos); w; w = w->parentWidget()) {
        if (w == popup)
            return true;
    }
    return false;
}

bool SingleLineTextItem::isPopupVisible() const
{
    return completer_ && completer_->popup() && completer_->popup()->isVisible();
}

bool SingleLineTextItem::hasCompletionRows() const
{
    if (!completer_)
        return false;
    const QAbstractItemModel* matches = completer_->completionModel();
    return completer_->popup()->currentIndex().isValid() || (matches && matches->rowCount() > 0);
}

void SingleLineTextItem::hidePopup()
{
    if (completer_ && completer_->popup())
        completer_->popup()->hide();
}
