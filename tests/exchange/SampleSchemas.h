#pragma once

// Public sample schemas transcribed as a schema generator writes them (tests/exchange/samples): every
// relationship labelled with the child's foreign-key columns.

#include "diagram/scene/ERScene.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace sample_schemas {

struct Sample {
    const char* name;
    QString file;
    int tables;
    int relationships;
};

inline const QList<Sample>& samples()
{
    static const QList<Sample> list = {
        // Two keys between store and staff, and two from film to language; a comment line names erDiagram.
        {"film rental store", QStringLiteral("film-rental-store.mmd"), 16, 22},
        // Employee reports to an employee; front matter before the diagram.
        {"music store", QStringLiteral("music-store.mmd"), 11, 11},
        // Upper-case key names, composite keys, DECIMAL(15,2), a two-column key; inside a Markdown fence.
        {"decision-support benchmark", QStringLiteral("decision-support-benchmark.mmd"), 8, 8},
        // Employees reports to Employees; "Order Details" a title in brackets; front matter and comments.
        {"trading company", QStringLiteral("trading-company.mmd"), 13, 13},
        // Titles with their schema in brackets; two keys from a bill of materials to its product, from a
        // rate to its currency, from an order to its address; a two-column key.
        {"manufacturing company", QStringLiteral("manufacturing-company.mmd"), 68, 90},
        // Fact tables that join date_dim, customer, customer_demographics and customer_address several times.
        {"larger decision-support benchmark", QStringLiteral("decision-support-large.mmd"), 24, 103},
    };
    return list;
}

inline QString samplePath(const QString& file)
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/exchange/samples/") + file;
}

// The diagram as the scene holds it after loading: what an export starts from (edges without labels).
inline QJsonObject throughScene(const QJsonObject& diagram)
{
    ERScene scene;
    if (!scene.loadFromJson(diagram))
        return QJsonObject();
    return scene.toJson();
}

// The sample imported, loaded into a scene and exported again as Mermaid text; empty when the import fails.
inline QString exportedSample(const QString& file)
{
    const QJsonObject diagram = mermaidFileToDiagramJson(samplePath(file), nullptr);
    return diagram.isEmpty() ? QString() : diagramJsonToMermaid(throughScene(diagram));
}

} // namespace sample_schemas
