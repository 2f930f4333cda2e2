// Mermaid import: file access, reasons, and the conversion of the reader's lists into diagram JSON.
#include "exchange/MermaidImport.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QUuid>

#include <cmath>

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int stemScore(const QString& row, const QString& parent)
{
    if (row.size() < 2 || parent.size() < 2)
        return 0;
    if (row == parent)
        return 12;
    if (parent.startsWith(row) || row.startsWith(parent))
        return int(qMin(row.size(), parent.size()));
    if ((parent.contains(row) && row.size() > 3) || (row.contains(parent) && parent.size() > 3))
        return 8;
    return 0;
}

} // namespace

QString mermaidNameStem(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s.toLower()) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || (u >= 0x80 && c.isLetterOrNumber()))
            out.append(c);
    }
    if (out.endsWith(QLatin1String("id")) && out.size() > 2)
        out.chop(2);
    if (out.endsWith(QLatin1Char('s')) && out.size() > 4)
        out.chop(1);
    return out;
}

QJsonObject mermaidModelToDiagramJson(const QList<MermaidEntity>& entities,
                                      const QList<MermaidRelationship>& relationships)
{
    const int entityCount = int(entities.size());
    QStringList entityIds;
    entityIds.reserve(entityCount);
    for (int i = 0; i < entityCount; ++i)
        entityIds.append(newId());
    QStringList edgeIds;
    edgeIds.reserve(relationships.size());
    for (int i = 0; i < relationships.size(); ++i)
        edgeIds.append(newId());

    QHash<QString, int> keys;
    for (int i = 0; i < entityCount; ++i) {
        const MermaidEntity& e = entities.at(i);
        keys.insert(e.label.toLower(), i);
        if (!e.name.isEmpty() && e.name.compare(e.label, Qt::CaseInsensitive) != 0)
            keys.insert(e.name.toLower(), i);
    }
    const auto resolve = [&](int index, const QString& label) {
        if (index >= 0 && index < entityCount)
            return index;
        return keys.value(label.toLower(), -1);
    };

    QList<MermaidEntity> working = entities;
    QList<QSet<int>> chosen(entityCount);
    QList<QStringList> rowStems(entityCount); // filled on first use: a child may have many parents
    const auto stemsOf = [&](int entity) -> const QStringList& {
        QStringList& stems = rowStems[entity];
        if (stems.isEmpty()) {
            for (const MermaidAttribute& a : working.at(entity).attributes)
                stems.append(mermaidNameStem(a.name));
        }
        return stems;
    };
    QHash<quint64, QString> fkEdge; // (entity << 32 | row) -> edge id
    QList<QPair<int, int>> ends;
    ends.reserve(relationships.size());
    for (int r = 0; r < relationships.size(); ++r) {
        const MermaidRelationship& rel = relationships.at(r);
        const int parent = resolve(rel.fromIndex, rel.from);
        const int child = resolve(rel.toIndex, rel.to);
        ends.append({parent, child});
        if (parent < 0 || child < 0 || working.at(child).attributes.isEmpty())
            continue;
        QList<MermaidAttribute>& rows = working[child].attributes;
        const QString parentStem = mermaidNameStem(working.at(parent).label);
        const QStringList& stems = stemsOf(child);
        int best = -1;
        int bestScore = -1;
        int firstMarked = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (chosen.at(child).contains(i))
                continue;
            const int score = stemScore(stems.at(i), parentStem);
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
            if (firstMarked < 0 && rows.at(i).isForeignKey)
                firstMarked = i;
        }
        const int pick = bestScore >= 8 ? best : firstMarked;
        if (pick < 0)
            continue;
        rows[pick].isForeignKey = true;
        chosen[child].insert(pick);
        fkEdge.insert((quint64(child) << 32) | quint32(pick), edgeIds.at(r));
    }

    const int columns = qMax(1, int(std::ceil(std::sqrt(double(entityCount)))));
    QJsonArray entityArray;
    for (int i = 0; i < entityCount; ++i) {
        const MermaidEntity& e = working.at(i);
        bool anyPrimary = false;
        for (const MermaidAttribute& a : e.attributes)
            anyPrimary = anyPrimary || a.isPrimaryKey;
        QJsonArray rows;
        for (int j = 0; j < e.attributes.size(); ++j) {
            const MermaidAttribute& a = e.attributes.at(j);
            QJsonObject row{{QStringLiteral("name"), a.name},
                            {QStringLiteral("type"), a.type},
                            {QStringLiteral("isPrimaryKey"), a.isPrimaryKey || (j == 0 && !anyPrimary)},
                            {QStringLiteral("isUniqueKey"), a.isUniqueKey},
                            {QStringLiteral("isForeignKey"), a.isForeignKey}};
            const auto fk = fkEdge.constFind((quint64(i) << 32) | quint32(j));
            if (fk != fkEdge.constEnd())
                row.insert(QStringLiteral("fkEdgeId"), *fk);
            rows.append(row);
        }
        entityArray.append(QJsonObject{{QStringLiteral("id"), entityIds.at(i)},
                                       {QStringLiteral("title"), e.label},
                                       {QStringLiteral("x"), (i % columns) * 320 + 60},
                                       {QStringLiteral("y"), (i / columns) * 240 + 60},
                                       {QStringLiteral("attributes"), rows}});
    }

    QJsonArray edgeArray;
    for (int r = 0; r < relationships.size(); ++r) {
        const auto [from, to] = ends.at(r);
        if (from < 0 || to < 0)
            continue;
        const MermaidRelationship& rel = relationships.at(r);
        QJsonObject edge{{QStringLiteral("id"), edgeIds.at(r)},
                         {QStringLiteral("from"), entityIds.at(from)},
                         {QStringLiteral("to"), entityIds.at(to)},
                         {QStringLiteral("startCard"), rel.startCard},
                         {QStringLiteral("endCard"), rel.endCard}};
        if (!rel.label.isEmpty())
            edge.insert(QStringLiteral("label"), rel.label);
        edgeArray.append(edge);
    }

    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("type"), QStringLiteral("er-diagram")},
                       {QStringLiteral("entities"), entityArray},
                       {QStringLiteral("edges"), edgeArray}};
}

QJsonObject mermaidTextToDiagramJson(const QString& text, QString* error)
{
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    if (!readMermaidText(text, entities, relationships, error))
        return QJsonObject();
    return mermaidModelToDiagramJson(entities, relationships);
}

QJsonObject mermaidBytesToDiagramJson(const QByteArray& bytes, QString* error)
{
    return mermaidTextToDiagramJson(QString::fromUtf8(bytes), error);
}

QJsonObject mermaidFileToDiagramJson(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not open the Mermaid file.");
        return QJsonObject();
    }
    return mermaidBytesToDiagramJson(file.readAll(), error);
}
