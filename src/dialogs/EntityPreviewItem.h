#pragma once

#include "diagram/style/EntityColorScheme.h"

#include <QGraphicsItem>

#include <array>

// A row of the sample entity: a column's name and type. Every preview of the entity shows these rows.
struct PreviewSampleRow {
    const char* name;
    const char* type;
};
inline constexpr std::array<PreviewSampleRow, 4> kPreviewSampleRows = {
    {{"id_customer", "uuid"}, {"name", "varchar"}, {"email", "varchar"}, {"created_at", "timestamp"}}};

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
