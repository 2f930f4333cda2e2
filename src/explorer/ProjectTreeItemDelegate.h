#pragma once

#include <QStyledItemDelegate>

// The explorer tree's delegate: rows at least 24 pixels high and a slightly inset in-place editor.
class ProjectTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ProjectTreeItemDelegate(QObject* parent = nullptr);
    ~ProjectTreeItemDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
