// The picture import's last step: a recognised result into the scene, with its edges and foreign keys.
#include "imageimport/PictureImport.h"

#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "imageimport/TextRules.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void setReason(QString* error, const char* reason)
{
    if (error)
        *error = QString::fromLatin1(reason);
}

// The loaded entities size themselves from their rows in the entity font; where the picture drew its
// boxes smaller, they overlap at the picture's positions. The positions are scaled about their least x
// and y by the least factor at which every pair lies apart (by kSpreadGap) across or down,
// so that each box keeps its place relative to the others. Two boxes at the same position cannot be
// parted by any factor and are left as they are.
void spreadOverlappingEntities(const QList<EntityItem*>& entities)
{
    constexpr double kSpreadGap = 16.0;
    constexpr double kMaxFactor = 25.0;
    QList<EntityItem*> items;
    for (EntityItem* entity : entities) {
        if (entity)
            items.append(entity);
    }
    double factor = 1.0;
    for (int i = 0; i < items.size(); ++i) {
        const QRectF a = items.at(i)->mapRectToScene(items.at(i)->rect());
        for (int j = i + 1; j < items.size(); ++j) {
            const QRectF b = items.at(j)->mapRectToScene(items.at(j)->rect());
            // Per axis: the factor that moves the later box clear of the earlier one's extent.
            const auto apart = [](double start1, double extent1, double start2, double extent2) {
                const double d = start2 - start1;
                if (std::abs(d) < 1.0)
                    return std::numeric_limits<double>::infinity();
                return d > 0 ? (extent1 + kSpreadGap) / d : (extent2 + kSpreadGap) / -d;
            };
            const double needed = std::min(apart(a.x(), a.width(), b.x(), b.width()),
                                           apart(a.y(), a.height(), b.y(), b.height()));
            if (std::isfinite(needed))
                factor = std::max(factor, std::min(needed, kMaxFactor));
        }
    }
    if (factor <= 1.0)
        return;
    QPointF origin(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    for (EntityItem* item : std::as_const(items))
        origin = QPointF(std::min(origin.x(), item->pos().x()), std::min(origin.y(), item->pos().y()));
    for (EntityItem* item : std::as_const(items))
        item->setPos(origin + (item->pos() - origin) * factor);
}

} // namespace

bool importImageIntoScene(ERScene* scene, const QString& path, QString* error)
{
    if (!scene) {
        setReason(error, "No scene available.");
        return false;
    }
    return importRecognitionIntoScene(scene, recognizeDiagramImage(path, error), error);
}

bool importRecognitionIntoScene(ERScene* scene, const RecognitionResult& result, QString* error)
{
    if (!scene) {
        setReason(error, "No scene available.");
        return false;
    }
    if (result.boxes.isEmpty()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("No ER entities were recognized in the image.");
        return false;
    }
    const QJsonObject document = recognitionToDiagramJson(result);
    if (!scene->loadFromJson(document)) {
        setReason(error, "Failed to load the recognized diagram.");
        return false;
    }

    QHash<QString, EntityItem*> byId;
    for (QGraphicsItem* item : scene->items()) {
        if (item->type() == EntityItem::Type) {
            auto* entity = static_cast<EntityItem*>(item);
            byId.insert(entity->id(), entity);
        }
    }
    QList<EntityItem*> entities;
    for (const QJsonValue& value : document.value(QStringLiteral("entities")).toArray()) {
        entities.append(byId.value(value.toObject().value(QStringLiteral("id")).toString()));
    }
    spreadOverlappingEntities(entities);

    QSet<QPair<EntityItem*, EntityItem*>> joined;
    for (const RecognizedLink& link : result.links) {
        if (link.from < 0 || link.to < 0 || link.from >= entities.size() || link.to >= entities.size())
            continue;
        EntityItem* from = entities.at(link.from);
        EntityItem* to = entities.at(link.to);
        if (!from || !to || from == to || joined.contains(qMakePair(from, to)) ||
            joined.contains(qMakePair(to, from)))
            continue;
        const bool createFKs = result.boxes.at(link.to).createFKs;
        EdgeItem* edge = scene->createEdge(from, to, createFKs);
        if (!edge)
            continue;
        if (!createFKs) {
            const QList<QPair<QString, QString>> keys = from->primaryKeyAttributes();
            double best = 0;
            int bestRow = -1;
            for (int row = 0; row < to->attributeCount(); ++row) {
                if (!to->attributeFkEdgeId(row).isEmpty())
                    continue;
                const double score = foreignKeyMatchScore(to->attributeName(row), from->title(), keys);
                if (score > best) {
                    best = score;
                    bestRow = row;
                }
            }
            if (best >= 8 && bestRow >= 0)
                to->linkAttributeToEdge(bestRow, edge->id());
        }
        edge->setStartCard(static_cast<int>(Cardinality::One));
        edge->update();
        edge->setEndCard(static_cast<int>(Cardinality::Many));
        edge->update();
        edge->updatePath();
        joined.insert(qMakePair(from, to));
    }
    return true;
}
