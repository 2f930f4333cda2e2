// Entity box sizes from texts and fonts, and the import grid that keeps boxes apart.
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qreal kMargin = 60.0;

} // namespace

const QString& entityFontFamily()
{
    static const QString family = QStringLiteral("JetBrains Mono");
    return family;
}

QFont entityTitleFont()
{
    QFont font(entityFontFamily(), entity_box::kPointSize);
    font.setWeight(QFont::Bold);
    return font;
}

QFont entityRowFont(bool primaryOrUnique, bool foreign)
{
    QFont font(entityFontFamily(), entity_box::kPointSize);
    if (primaryOrUnique)
        font.setWeight(QFont::Bold);
    if (foreign)
        font.setItalic(true);
    return font;
}

QSizeF entityBoxSize(qreal titleWidth, qreal widestName, qreal widestType, int shownRows)
{
    if (shownRows > 0)
        return QSizeF(std::max(entity_box::kMinWidth, std::max(widestName + 16.0 + widestType, titleWidth) + 20.0),
                      45.0 + entity_box::kRowPitch * shownRows);
    return QSizeF(std::max(entity_box::kMinWidth, titleWidth + 20.0), 40.0);
}

QSizeF entityBoxSizeOfJson(const QJsonObject& entity)
{
    // Four metrics cover every row: the keys only change weight and slant.
    const QFontMetricsF fonts[2][2] = {
        {QFontMetricsF(entityRowFont(false, false)), QFontMetricsF(entityRowFont(false, true))},
        {QFontMetricsF(entityRowFont(true, false)), QFontMetricsF(entityRowFont(true, true))},
    };
    const QJsonArray rows = entity.value(QLatin1String("attributes")).toArray();
    qreal widestName = 0.0;
    qreal widestType = 0.0;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const bool strong = row.value(QLatin1String("isPrimaryKey")).toBool() ||
                            row.value(QLatin1String("isUniqueKey")).toBool();
        const bool foreign = row.value(QLatin1String("isForeignKey")).toBool();
        const QFontMetricsF& metrics = fonts[strong ? 1 : 0][foreign ? 1 : 0];
        widestName = std::max(widestName, metrics.horizontalAdvance(row.value(QLatin1String("name")).toString()));
        widestType = std::max(widestType, metrics.horizontalAdvance(row.value(QLatin1String("type")).toString()));
    }
    // The title cell's rectangle reaches 2 past its text on each side.
    const qreal titleWidth =
        QFontMetricsF(entityTitleFont()).horizontalAdvance(entity.value(QLatin1String("title")).toString()) + 4.0;
    return entityBoxSize(titleWidth, widestName, widestType, int(rows.size()));
}

void placeEntitiesOnGrid(QJsonArray& entities, qreal pitchX, qreal pitchY)
{
    const int count = int(entities.size());
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const int gridRows = count == 0 ? 0 : (count + columns - 1) / columns;
    std::vector<qreal> widest(size_t(columns), 0.0);
    std::vector<qreal> tallest(size_t(gridRows), 0.0);
    for (int i = 0; i < count; ++i) {
        const QSizeF size = entityBoxSizeOfJson(entities.at(i).toObject());
        widest[size_t(i % columns)] = std::max(widest[size_t(i % columns)], size.width());
        tallest[size_t(i / columns)] = std::max(tallest[size_t(i / columns)], size.height());
    }
    std::vector<qreal> x(size_t(columns), kMargin);
    for (int c = 1; c < columns; ++c)
        x[size_t(c)] = std::max(c * pitchX + kMargin, x[size_t(c - 1)] + widest[size_t(c - 1)] + kMargin);
    std::vector<qreal> y(size_t(gridRows), kMargin);
    for (int r = 1; r < gridRows; ++r)
        y[size_t(r)] = std::max(r * pitchY + kMargin, y[size_t(r - 1)] + tallest[size_t(r - 1)] + kMargin);
    for (int i = 0; i < count; ++i) {
        QJsonObject entity = entities.at(i).toObject();
        entity.insert(QLatin1String("x"), x[size_t(i % columns)]);
        entity.insert(QLatin1String("y"), y[size_t(i / columns)]);
        entities.replace(i, entity);
    }
}
