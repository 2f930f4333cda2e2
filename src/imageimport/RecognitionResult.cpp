// Conversion of a recognition result into diagram JSON.
#include "imageimport/RecognitionResult.h"

#include "imageimport/TextRules.h"
#include "model/DiagramDocument.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <limits>

// Entities keep the order of the result's boxes; its links and loose texts are not read. One scale
// serves both axes, so the layout keeps its proportions.
QJsonObject recognitionToDiagramJson(const RecognitionResult& result)
{
    QList<double> widths;
    widths.reserve(result.boxes.size());
    for (const RecognizedBox& box : result.boxes)
        widths.append(box.box.width());
    std::sort(widths.begin(), widths.end());
    // An even count takes the upper middle: widths 100 and 200 give 200, hence a scale of 0.9.
    double median = widths.isEmpty() ? 180.0 : widths.at(widths.size() / 2);
    // Keeps a zero width out of the division below.
    if (!(median > 40.0))
        median = 40.0;
    double scale = 180.0 / median;
    // The limits take hold for medians under about 64 and over about 514.
    if (scale > 2.8)
        scale = 2.8;
    if (scale < 0.35)
        scale = 0.35;

    // Without boxes these stay at the maximum, but then nothing subtracts them.
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    for (const RecognizedBox& box : result.boxes) {
        minX = std::min(minX, box.box.x());
        minY = std::min(minY, box.box.y());
    }

    QJsonArray entities;
    for (const RecognizedBox& box : result.boxes) {
        QJsonArray attributes;
        for (int i = 0; i < box.attributes.size(); ++i) {
            const RecognizedAttribute& attribute = box.attributes.at(i);
            attributes.append(diagramAttributeRow(attribute.name, attribute.type,
                                                  i == 0 || isIdLikeName(attribute.name), false, false));
        }
        QJsonObject entity;
        // Ids are new on each call, so converting the same result twice gives different ones.
        entity.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        entity.insert(QStringLiteral("title"), box.title);
        // Only the position is written, not the size: at scale 0.9, a box 100 right of the
        // leftmost gets x = 130.
        entity.insert(QStringLiteral("x"), (box.box.x() - minX) * scale + 40.0);
        entity.insert(QStringLiteral("y"), (box.box.y() - minY) * scale + 40.0);
        entity.insert(QStringLiteral("attributes"), attributes);
        entities.append(entity);
    }

    return diagramDocument(entities, QJsonArray());
}
