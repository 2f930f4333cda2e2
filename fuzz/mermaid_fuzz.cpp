// Any bytes through the Mermaid reader and conversion; a diagram that reads is written again and must read
// back to the same titles and rows.
#include "exchange/MermaidImport.h"
#include "exchange/MermaidReader.h"
#include "exchange/MermaidWriter.h"

#include <QJsonArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QString error;
    const QJsonObject diagram = mermaidBytesToDiagramJson(bytes, &error);
    if (diagram.isEmpty()) {
        // An empty result must come with an error text; input that is refused without a reason
        // traps.
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    const QJsonArray entities = diagram.value(QStringLiteral("entities")).toArray();
    // A diagram that is not empty must hold at least one entity, so success with nothing to draw
    // traps as well.
    if (entities.isEmpty())
        __builtin_trap();

    QList<MermaidEntity> again;
    QList<MermaidRelationship> relationships;
    // The reader has to accept whatever the writer produced from an imported diagram.
    if (!readMermaidText(diagramJsonToMermaid(diagram), again, relationships, nullptr))
        __builtin_trap();
    if (again.size() != entities.size())
        __builtin_trap();
    for (int i = 0; i < entities.size(); ++i) {
        const QJsonObject e = entities.at(i).toObject();
        // The expected label is the trimmed title, or the id as it stands when the title is blank:
        // title "  " with id "e1" must read back as "e1".
        QString title = e.value(QStringLiteral("title")).toString().trimmed();
        if (title.isEmpty())
            title = e.value(QStringLiteral("id")).toString();
        if (again.at(i).label != title)
            __builtin_trap();
        QList<MermaidAttribute> rows;
        for (const QJsonValue& v : e.value(QStringLiteral("attributes")).toArray()) {
            const QJsonObject r = v.toObject();
            MermaidAttribute a;
            // Names and types pass through the conversion helpers first, so the comparison is with
            // the form Mermaid text can carry and not with the raw JSON. A row whose converted
            // name is empty is not expected back.
            a.name = mermaidAttributeName(r.value(QStringLiteral("name")).toString());
            a.type = restoreMermaidTypeCommas(mermaidTypeName(r.value(QStringLiteral("type")).toString()));
            a.isPrimaryKey = r.value(QStringLiteral("isPrimaryKey")).toBool();
            a.isForeignKey = r.value(QStringLiteral("isForeignKey")).toBool();
            a.isUniqueKey = r.value(QStringLiteral("isUniqueKey")).toBool();
            if (!a.name.isEmpty())
                rows.append(a);
        }
        const QList<MermaidAttribute>& got = again.at(i).attributes;
        if (got.size() != rows.size())
            __builtin_trap();
        // Rows are matched by position, so a changed order traps just as a changed name, type or
        // key flag does.
        for (int j = 0; j < rows.size(); ++j) {
            if (got.at(j).name != rows.at(j).name || got.at(j).type != rows.at(j).type ||
                got.at(j).isPrimaryKey != rows.at(j).isPrimaryKey || got.at(j).isForeignKey != rows.at(j).isForeignKey ||
                got.at(j).isUniqueKey != rows.at(j).isUniqueKey)
                __builtin_trap();
        }
    }
    // Only an upper bound: three edges may come back as two relationships, but never as four.
    if (relationships.size() > diagram.value(QStringLiteral("edges")).toArray().size())
        __builtin_trap();
    return 0;
}
