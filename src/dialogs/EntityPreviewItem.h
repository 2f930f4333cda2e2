#pragma once

#include "diagram/style/EntityColorScheme.h"

#include <QGraphicsItem>

// The sample entity "customer" of the colours dialog's previews, in one theme's fill, border and text.
// The header colour is never painted: the dialog keeps header equal to fill.
class EntityPreviewItem : public QGraphicsItem {
public:
    EntityPreviewItem();
    ~EntityPreviewItem() override;

    void setScheme(const EntityColorScheme& scheme);
    EntityColorScheme scheme() const { return m_scheme; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    EntityColorScheme m_scheme;
};
