// Entity box sizes from texts and fonts, and the import grid that keeps boxes apart.
#include "model/EntityBoxGeometry.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr qreal kMargin = 60.0;
// The family is monospaced: 0.6 em, at 10 points and 96 dots per inch.
constexpr qreal kEstimatedAdvance = 8.0;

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

namespace {

// Fonts can be measured only where a GUI application exists; a tool without one (a fuzz target, a
// converter on the command line) estimates from the family's fixed advance. Widths are remembered per
// text: a schema repeats its types and many of its column names.
class TextWidth {
public:
    // A title's font when `title`, else a row's with its keys.
    TextWidth(bool title, bool strong, bool foreign)
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            m_metrics.emplace(title ? entityTitleFont() : entityRowFont(strong, foreign));
    }
    qreal operator()(const QString& text)
    {
        if (!m_metrics)
            return kEstimatedAdvance * text.size();
        const auto known = m_known.constFind(text);
        if (known != m_known.cend())
            return *known;
        const qreal width = m_metrics->horizontalAdvance(text);
        m_known.insert(text, width);
        return width;
    }

private:
    std::optional<QFontMetricsF> m_metrics;
    QHash<QString, qreal> m_known;
};

// The fonts of one entity box: the title's and the four of the rows (the keys only change weight and
// slant), made once for a whole diagram.
class BoxMeasure {
public:
    QSizeF operator()(const QJsonObject& entity)
    {
        const QJsonArray rows = entity.value(QLatin1String("attributes")).toArray();
        qreal widestName = 0.0;
        qreal widestType = 0.0;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const bool strong = row.value(QLatin1String("isPrimaryKey")).toBool() ||
                                row.value(QLatin1String("isUniqueKey")).toBool();
            const bool foreign = row.value(QLatin1String("isForeignKey")).toBool();
            TextWidth& width = m_rows[strong ? 1 : 0][foreign ? 1 : 0];
            widestName = std::max(widestName, width(row.value(QLatin1String("name")).toString()));
            widestType = std::max(widestType, width(row.value(QLatin1String("type")).toString()));
        }
        // The title cell's rectangle reaches 2 past its text on each side.
        const qreal titleWidth = m_title(entity.value(QLatin1String("title")).toString()) + 4.0;
        return entityBoxSize(titleWidth, widestName, widestType, int(rows.size()));
    }

private:
    TextWidth m_title{true, false, false};
    TextWidth m_rows[2][2] = {
        {TextWidth(false, false, false), TextWidth(false, false, true)},
        {TextWidth(false, true, false), TextWidth(false, true, true)},
    };
};

} // namespace

QSizeF entityBoxSize(qreal titleWidth, qreal widestName, qreal widestType, int shownRows)
{
    if (shownRows > 0)
        return QSizeF(std::max(entity_box::kMinWidth, std::max(widestName + 16.0 + widestType, titleWidth) + 20.0),
                      45.0 + entity_box::kRowPitch * shownRows);
    return QSizeF(std::max(entity_box::kMinWidth, titleWidth + 20.0), 40.0);
}

QSizeF entityBoxSizeOfJson(const QJsonObject& entity)
{
    return BoxMeasure()(entity);
}

void placeEntitiesOnGrid(QJsonArray& entities, qreal pitchX, qreal pitchY)
{
    const int count = int(entities.size());
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const int gridRows = count == 0 ? 0 : (count + columns - 1) / columns;
    std::vector<qreal> widest(size_t(columns), 0.0);
    std::vector<qreal> tallest(size_t(gridRows), 0.0);
    BoxMeasure measure;
    for (int i = 0; i < count; ++i) {
        const QSizeF size = measure(entities.at(i).toObject());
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
