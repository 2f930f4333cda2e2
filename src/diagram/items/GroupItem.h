#pragma once

#include "diagram/items/ResizableBoxItem.h"
#include "diagram/items/SingleLineTextItem.h"
#include "diagram/style/GroupItemStyle.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

// A titled frame drawn behind the entities to group them visually; it holds no reference to what it
// surrounds. Resizable by eight handles, title edited in place. No meta-object of its own: its reactions
// are connected as functors.
class GroupItem : public ResizableBoxItem {
public:
    enum { Type = QGraphicsItem::UserType + 105 };

    static constexpr qreal MinimumWidth = 80;
    static constexpr qreal MinimumHeight = 40;

    GroupItem(const QString& title, const QSizeF& size, QGraphicsItem* parent = nullptr);
    ~GroupItem() override;

    const QString& title() const { return m_title; }
    QFont font() const { return m_font; }

    // Stored colours in the order of GroupItemStyle; invalid means unset.
    QColor fillLight() const { return m_colors.fillLight; }
    QColor borderLight() const { return m_colors.borderLight; }
    QColor textColorLight() const { return m_colors.textColorLight; }
    QColor fillDark() const { return m_colors.fillDark; }
    QColor borderDark() const { return m_colors.borderDark; }
    QColor textColorDark() const { return m_colors.textColorDark; }

    // Colours of the current theme, falling back to the theme's own when unset.
    QColor effectiveFillColor() const;
    QColor effectiveBorderColor() const;
    QColor effectiveTextColor() const;

    // Invalid colours are ignored.
    void setColors(const QColor& fillLight, const QColor& borderLight, const QColor& textColorLight,
                   const QColor& fillDark, const QColor& borderDark, const QColor& textColorDark);
    // Moves to the rectangle's corner and takes its size, held at the minimum frame size.
    void setGeometry(const QRectF& rect);

    // Title rectangle in item coordinates; an empty title measures like "Group".
    QRectF titleRect() const;

    // The title editor is a separate scene item, alive only while the title is edited.
    SingleLineTextItem* titleEditor() const { return m_titleEditor.data(); }
    bool isEditingTitle() const { return !m_titleEditor.isNull(); }
    void startTitleEditing();
    void finishTitleEditing();

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);

    int type() const override { return Type; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QSizeF minimumBoxSize() const override { return QSizeF(MinimumWidth, MinimumHeight); }
    void requestStyleDialog(ERScene* scene) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void closeTitleEditor();

    QString m_title;
    QFont m_font;
    GroupItemStyle m_colors;
    QPointer<SingleLineTextItem> m_titleEditor;
};
