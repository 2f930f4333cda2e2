/*
 * Times the conversion of one large schema to diagram JSON with Qt Test's benchmark macro. The
 * schema comes from fixed arithmetic and is built before the timed block, so each pass converts
 * the same input and its construction is not measured. The entity and edge counts are then
 * compared with the tables and foreign keys put in, so a conversion that drops some fails however
 * fast it is.
 */
#include "dbimport/SchemaToDiagramJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// 2,000 tables of 20 columns each (40,000 columns) with a primary key, a unique column and 3,000
// foreign keys, as the inspection script writes a large PostgreSQL schema.
QJsonObject largeSchema()
{
    constexpr int Tables = 2000;
    constexpr int ColumnsPerTable = 20;
    constexpr int ForeignKeys = 3000;
    QJsonArray tables;
    QJsonArray constraints;
    for (int t = 0; t < Tables; ++t) {
        const QString name = QStringLiteral("table_%1").arg(t, 4, 10, QLatin1Char('0'));
        QJsonArray columns;
        for (int c = 0; c < ColumnsPerTable; ++c)
            columns.append(
                QJsonObject{{"name", c == 0 ? QStringLiteral("id") : QStringLiteral("column_%1").arg(c)},
                            {"type", c == 0 ? QStringLiteral("integer") : QStringLiteral("text")},
                            {"nullable", c != 0}});
        tables.append(QJsonObject{{"name", name}, {"columns", columns}});
        constraints.append(QJsonObject{{"type", "PRIMARY KEY"},
                                       {"name", name + "_pkey"},
                                       {"table", name},
                                       {"columns", QJsonArray{"id"}}});
        constraints.append(QJsonObject{{"type", "UNIQUE"},
                                       {"name", name + "_key"},
                                       {"table", name},
                                       {"columns", QJsonArray{"column_1"}}});
    }
    for (int f = 0; f < ForeignKeys; ++f) {
        // Keys 2,000 to 2,999 wrap round to tables 0 to 999 and take column_3 instead of column_2:
        // f = 2,000 joins table_0000 to table_0013 again, as f = 0 did.
        const int child = f % Tables;
        // Parent and child differ by 6f + 13 modulo 2,000, which is odd, so no table refers to
        // itself.
        const int parent = (f * 7 + 13) % Tables;
        const QString table = QStringLiteral("table_%1").arg(child, 4, 10, QLatin1Char('0'));
        constraints.append(QJsonObject{
            {"type", "FOREIGN KEY"},
            {"name", QStringLiteral("fk_%1_%2").arg(f / Tables).arg(f % 500)}, // names shared by tables
            {"table", table},
            {"columns", QJsonArray{QStringLiteral("column_%1").arg(2 + f / Tables)}},
            {"ref_table", QStringLiteral("table_%1").arg(parent, 4, 10, QLatin1Char('0'))},
            {"ref_columns", QJsonArray{"id"}}});
    }
    return QJsonObject{
        {"meta", QJsonObject{{"dialect", "postgresql"}}}, {"tables", tables}, {"constraints", constraints}};
}

} // namespace

class SchemaToDiagramBench : public QObject {
    Q_OBJECT
private slots:
    void convertLargeSchema();
};

// Budget: 150 ms in a Release build.
void SchemaToDiagramBench::convertLargeSchema()
{
    const QJsonObject schema = largeSchema();
    QJsonObject diagram;
    QBENCHMARK
    {
        diagram = schemaToDiagramJson(schema);
    }
    // The counts repeat Tables and ForeignKeys, which are local to largeSchema(), so they must
    // change together.
    QCOMPARE(diagram.value("entities").toArray().size(), 2000);
    // Keys that share a name, such as fk_0_0 of table_0000 and table_0500, must still give
    // separate edges.
    QCOMPARE(diagram.value("edges").toArray().size(), 3000);
}

QTEST_MAIN(SchemaToDiagramBench)
#include "SchemaToDiagramBench.moc"
