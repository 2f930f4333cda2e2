// Row height and in-place editor geometry of the explorer tree.
#include "explorer/ProjectTreeItemDelegate.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

// Adjusts the stock item delegate: it raises the row height with the font and fits the in-place
// editor into the row.
ProjectTreeItemDelegate::ProjectTreeItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

ProjectTreeItemDelegate::~ProjectTreeItemDelegate() = default;

QSize ProjectTreeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The largest of three heights wins: a font 12 pixels high asks for 22 and gets 24, one 18
    // pixels high gets 28.
    size.setHeight(std::max({size.height(), 24, option.fontMetrics.height() + 10}));
    return size;
}

QWidget* ProjectTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a line edit has text margins; another kind of editor, or none, passes through
    // unchanged.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setTextMargins(2, 1, 2, 1);
    return editor;
}

void ProjectTreeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    Q_UNUSED(index);
    // One pixel is left free on each side: a cell of 100 by 24 holds an editor of 98 by 22.
    if (editor)
        editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
}
