/*
 * Tests how the small model classes read JSON and write it back, key by key. readerFor turns a
 * kind name into the readBack instance for its class, so one data table and one test body cover
 * ten classes: the input goes into a fresh item, is written again, and the keys named in the
 * expected object are compared. Further tests cover what such a pass cannot show, such as exact
 * 64-bit numbers, display names and repeated reading. The second class follows a column's type
 * text through its split into type, length, precision and scale, and back into display text.
 */
#include "ModelTestSupport.h"
#include "TestRegistry.h"

#include "model/ClassificationItem.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/DiagramItem.h"
#include "model/DocumentItem.h"
#include "model/IndexItem.h"
#include "model/MappingItem.h"
#include "model/RelationshipItem.h"
#include "model/SequenceItem.h"
#include "model/ViewItem.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

namespace {

// Reads `input` into a fresh object of class T and returns what it writes back; `freshId`
// receives the id the object had before reading.
template <typename T> QJsonObject readBack(const QJsonObject& input, QString* freshId)
{
    // A new item for each call means that what is written comes from the input or from the class's
    // defaults. The id has to be saved before fromJson, which may replace it.
    T item;
    *freshId = item.id();
    item.fromJson(input);
    return item.toJson();
}

using ReadBack = std::function<QJsonObject(const QJsonObject&, QString*)>;

// An unknown kind gives an empty std::function, and calling that throws std::bad_function_call, so
// a class needs an entry here before a row can name it.
ReadBack readerFor(const QString& kind)
{
    // Static, so the table is built on the first call and reused by later ones.
    static const QHash<QString, ReadBack> readers = {
        {"classification", readBack<ClassificationItem>},
        {"constraint", readBack<ConstraintItem>},
        {"index", readBack<IndexItem>},
        {"column", readBack<ColumnItem>},
        {"view", readBack<ViewItem>},
        {"relationship", readBack<RelationshipItem>},
        {"sequence", readBack<SequenceItem>},
        {"diagram", readBack<DiagramItem>},
        {"mapping", readBack<MappingItem>},
        {"document", readBack<DocumentItem>},
    };
    return readers.value(kind);
}

} // namespace

// Lenient readers and the objects they write back, for every small model class.
class ModelItemsTest : public QObject {
    Q_OBJECT
private slots:
    void freshIdsAreBracelessUuids()
    {
        // Small hex digits in groups of 8, 4, 4, 4 and 12. The anchors reject the braces that
        // QUuid puts around its default text form.
        const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
        ConstraintItem a;
        ConstraintItem b;
        QVERIFY2(uuid.match(a.id()).hasMatch(), qPrintable(a.id()));
        QVERIFY(a.id() != b.id());
    }

    // A written key that the expected object does not name goes unchecked, so a row needs to list
    // only the keys its case is about.
    void readerFallsBackPerKey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("input");
        // Keys to check in the written object. "FRESH" as id means the id before reading;
        // null means the key must be absent.
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("classification empty")
            << "classification" << QByteArray("{}")
            << QByteArray(R"j({"id":"FRESH","name":"","regulation":"","description":""})j");
        // A value of the wrong type counts as missing and is not converted: the number 1 does not
        // become the name "1".
        QTest::newRow("classification wrong types")
            << "classification" << QByteArray(R"j({"id":5,"name":1,"regulation":true,"description":[]})j")
            << QByteArray(R"j({"id":"FRESH","name":"","regulation":"","description":""})j");
        // An empty text is still a string, so unlike the number 5 above it replaces the fresh id.
        QTest::newRow("classification empty id replaces")
            << "classification" << QByteArray(R"j({"id":""})j") << QByteArray(R"j({"id":""})j");

        QTest::newRow("constraint empty")
            << "constraint" << QByteArray("{}")
            << QByteArray(R"j({"id":"FRESH","name":"","type":"unique","columns":[],"referencedTableId":"",
                              "referencedColumns":[],"expression":"","description":""})j");
        QTest::newRow("constraint type Unique")
            << "constraint" << QByteArray(R"j({"type":"Unique"})j") << QByteArray(R"j({"type":"unique"})j");
        // Matching that ignored case would give primaryKey here. The fallback to unique shows that
        // case counts, which the "Unique" row cannot show because it ends in unique either way.
        QTest::newRow("constraint type PrimaryKey")
            << "constraint" << QByteArray(R"j({"type":"PrimaryKey"})j")
            << QByteArray(R"j({"type":"unique"})j");
        // In memory 0 is the primary key, but the file holds the type as text, so a number is not
        // understood and gives unique.
        QTest::newRow("constraint type number")
            << "constraint" << QByteArray(R"j({"type":0})j") << QByteArray(R"j({"type":"unique"})j");
        QTest::newRow("constraint primaryKey") << "constraint" << QByteArray(R"j({"type":"primaryKey"})j")
                                               << QByteArray(R"j({"type":"primaryKey"})j");
        QTest::newRow("constraint foreign key")
            << "constraint"
            << QByteArray(R"j({"type":"foreignKey","columns":["c1","c2"],"referencedTableId":"t",
                              "referencedColumns":["p1","p2"],"description":"d"})j")
            << QByteArray(R"j({"type":"foreignKey","columns":["c1","c2"],"referencedTableId":"t",
                              "referencedColumns":["p1","p2"],"description":"d"})j");
        QTest::newRow("constraint check")
            << "constraint" << QByteArray(R"j({"type":"check","expression":"a > 0"})j")
            << QByteArray(R"j({"type":"check","expression":"a > 0"})j");
        // Elements that are not strings become empty strings and are not dropped, so the list
        // keeps its length of 4 and "b" its index 3.
        QTest::newRow("constraint non-string id element")
            << "constraint" << QByteArray(R"j({"columns":["a",3,null,"b"]})j")
            << QByteArray(R"j({"columns":["a","","","b"]})j");
        QTest::newRow("constraint columns not an array")
            << "constraint" << QByteArray(R"j({"columns":"a","referencedColumns":{"x":1}})j")
            << QByteArray(R"j({"columns":[],"referencedColumns":[]})j");

        QTest::newRow("index empty")
            << "index" << QByteArray("{}")
            << QByteArray(R"j({"id":"FRESH","name":"","unique":false,"columns":[],"description":""})j");
        // The text "true" is not a boolean, so the default of false applies.
        QTest::newRow("index unique as string")
            << "index" << QByteArray(R"j({"unique":"true"})j") << QByteArray(R"j({"unique":false})j");
        QTest::newRow("index unique")
            << "index" << QByteArray(R"j({"id":"i1","unique":true,"columns":["a"]})j")
            << QByteArray(R"j({"id":"i1","unique":true,"columns":["a"]})j");

        // A new column is nullable and has no sizes. The three nulls ask for the size keys to be
        // absent, not for written nulls.
        QTest::newRow("column empty")
            << "column" << QByteArray("{}")
            << QByteArray(
                   R"j({"id":"FRESH","name":"","dataType":"","nullable":true,"comment":"","defaultValue":"",
                              "personal":false,"sensible":false,"classification":"","precision":null,
                              "scale":null,"length":null,"classifications":[]})j");
        // Each flag falls back to its own default: nullable to true, the other two to false. The
        // text "false" therefore leaves the column nullable.
        QTest::newRow("column wrong types")
            << "column"
            << QByteArray(
                   R"j({"nullable":"false","personal":1,"sensible":"true","name":7,"dataType":false})j")
            << QByteArray(R"j({"nullable":true,"personal":false,"sensible":false,"name":"","dataType":""})j");
        // The 50 in the type text beats the 20 of the length key, and the suffix is cut off the
        // stored type.
        QTest::newRow("column suffix wins over keys")
            << "column" << QByteArray(R"j({"dataType":"VARCHAR(50)","length":20})j")
            << QByteArray(R"j({"dataType":"VARCHAR","length":50,"precision":null,"scale":null})j");
        QTest::newRow("column sizes kept without suffix")
            << "column" << QByteArray(R"j({"dataType":"NUMERIC","precision":12,"scale":3})j")
            << QByteArray(R"j({"dataType":"NUMERIC","precision":12,"scale":3,"length":null})j");
        // decimal counts as numeric in small letters too, so the pair becomes precision 10 and
        // scale 2, and the length of 4 is dropped.
        QTest::newRow("column numeric suffix")
            << "column" << QByteArray(R"j({"dataType":"decimal(10, 2)","length":4})j")
            << QByteArray(R"j({"dataType":"decimal","precision":10,"scale":2,"length":null})j");
        // 99999999999 is more than the largest int, 2147483647, so the text is not split. With no
        // suffix taken, the length key's 20 stands.
        QTest::newRow("column oversized suffix kept whole")
            << "column" << QByteArray(R"j({"dataType":"VARCHAR(99999999999)","length":20})j")
            << QByteArray(R"j({"dataType":"VARCHAR(99999999999)","length":20})j");
        // A size must be a whole number given as a number. 10.5 is not rounded and the text "2" is
        // not converted, so both stay unset.
        QTest::newRow("column fractional size")
            << "column" << QByteArray(R"j({"dataType":"NUMERIC","precision":10.5,"scale":"2"})j")
            << QByteArray(R"j({"precision":null,"scale":null})j");
        // A whole number, but above 2147483647, so the length stays unset instead of wrapping
        // round or being clipped.
        QTest::newRow("column size beyond int")
            << "column" << QByteArray(R"j({"dataType":"VARCHAR","length":3000000000})j")
            << QByteArray(R"j({"length":null})j");
        // Zero must not be mistaken for unset, which is -1 in memory and a missing key in the
        // file.
        QTest::newRow("column size zero is a size")
            << "column" << QByteArray(R"j({"dataType":"CHAR","length":0})j")
            << QByteArray(R"j({"length":0})j");
        // Without a classification key the label comes from the first entry of the list, so PII
        // and not GDPR. The entries are written back with the keys they lacked.
        QTest::newRow("column label from first classification")
            << "column"
            << QByteArray(R"j({"classifications":[{"id":"k1","name":"PII"},{"id":"k2","name":"GDPR"}]})j")
            << QByteArray(R"j({"classification":"PII","classifications":[
                              {"id":"k1","name":"PII","regulation":"","description":""},
                              {"id":"k2","name":"GDPR","regulation":"","description":""}]})j");
        // The label is taken from the list only when its key is missing; an empty text that is
        // present stays empty.
        QTest::newRow("column present empty label stays")
            << "column" << QByteArray(R"j({"classification":"","classifications":[{"name":"PII"}]})j")
            << QByteArray(R"j({"classification":""})j");
        // What counts is that the key is there. Its value 3 is no string, so the label becomes
        // empty, and the list's PII is not used.
        QTest::newRow("column non-string label disables migration")
            << "column" << QByteArray(R"j({"classification":3,"classifications":[{"name":"PII"}]})j")
            << QByteArray(R"j({"classification":""})j");
        QTest::newRow("column classifications not an array")
            << "column" << QByteArray(R"j({"classifications":{"name":"PII"}})j")
            << QByteArray(R"j({"classification":"","classifications":[]})j");

        QTest::newRow("view definition kept")
            << "view"
            << QByteArray(R"j({"id":"v","name":"V","schema":"s","definition":"SELECT 1","comment":"c"})j")
            << QByteArray(R"j({"id":"v","name":"V","schema":"s","definition":"SELECT 1","comment":"c"})j");
        QTest::newRow("view wrong types") << "view" << QByteArray(R"j({"id":null,"definition":2})j")
                                          << QByteArray(R"j({"id":"FRESH","definition":"","name":""})j");

        QTest::newRow("relationship empty")
            << "relationship" << QByteArray("{}")
            << QByteArray(R"j({"id":"FRESH","name":"","description":"","constraintId":"","fromTableId":"",
                              "toTableId":""})j");

        QTest::newRow("sequence empty")
            << "sequence" << QByteArray("{}")
            << QByteArray(R"j({"id":"FRESH","name":"","tableId":"","columnId":"","startValue":1,"increment":1,
                              "minValue":"","maxValue":"","cycle":false,"comment":""})j");
        // The text "5" is not converted, so startValue keeps its default of 1.
        QTest::newRow("sequence number as string")
            << "sequence" << QByteArray(R"j({"startValue":"5","increment":true})j")
            << QByteArray(R"j({"startValue":1,"increment":1})j");
        QTest::newRow("sequence cycle as string")
            << "sequence" << QByteArray(R"j({"cycle":"true"})j") << QByteArray(R"j({"cycle":false})j");
        QTest::newRow("sequence negative")
            << "sequence" << QByteArray(R"j({"startValue":-20,"increment":-2})j")
            << QByteArray(R"j({"startValue":-20,"increment":-2})j");
        // 7.0 has no fraction and is taken as 7, while the 7.9 of the next row is not cut down to
        // 7 but gives the default.
        QTest::newRow("sequence whole double")
            << "sequence" << QByteArray(R"j({"startValue":7.0})j") << QByteArray(R"j({"startValue":7})j");
        QTest::newRow("sequence fraction gives default")
            << "sequence" << QByteArray(R"j({"startValue":7.9,"increment":-2.9})j")
            << QByteArray(R"j({"startValue":1,"increment":1})j");
        // 9223372036854775808 is 2^63, one more than the largest qint64, and -1e19 lies below the
        // smallest. Both give the default 1, not the nearest limit.
        QTest::newRow("sequence out of range gives default")
            << "sequence" << QByteArray(R"j({"startValue":9223372036854775808,"increment":-1e19})j")
            << QByteArray(R"j({"startValue":1,"increment":1})j");

        // The entities in the input must not come out again; the null demands that the key is
        // absent.
        QTest::newRow("diagram keeps no scene data")
            << "diagram" << QByteArray(R"j({"id":"d","name":"D","modelId":"m","entities":[]})j")
            << QByteArray(R"j({"id":"d","name":"D","modelId":"m","entities":null})j");
        QTest::newRow("mapping only name")
            << "mapping" << QByteArray(R"j({"name":"M"})j")
            << QByteArray(
                   R"j({"id":"FRESH","name":"M","sourceModelId":"","sourceTableId":"","sourceColumnId":"",
                              "targetModelId":"","targetTableId":"","targetColumnId":"","description":""})j");
        QTest::newRow("document")
            << "document" << QByteArray(R"j({"fileName":"manual.pdf","fileType":7,"description":"d"})j")
            << QByteArray(R"j({"id":"FRESH","fileName":"manual.pdf","fileType":"","description":"d"})j");
    }

    void readerFallsBackPerKey()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);

        const QJsonObject in = jsonObject(input);
        const QJsonObject want = jsonObject(expected);
        // An input that parses to nothing would run as if it were {} and merely test the defaults,
        // so an empty object is accepted only where the row says so literally.
        QVERIFY2(!in.isEmpty() || input == "{}", "input fixture is not valid JSON");
        // With an empty expected object the loop below would check nothing and the row would pass.
        QVERIFY2(!want.isEmpty(), "expected fixture is not valid JSON");

        QString freshId;
        const QJsonObject out = readerFor(kind)(in, &freshId);
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (it.value().isNull()) {
                QVERIFY2(!out.contains(it.key()), qPrintable(it.key()));
                continue;
            }
            // Testing for the key first makes a failure name it; value() would only give an
            // undefined value.
            QVERIFY2(out.contains(it.key()), qPrintable(it.key()));
            // The fresh id is random and cannot stand in a row, so the marker is swapped for the
            // saved one. The swap looks at the value and not at the key, so FRESH cannot serve as
            // ordinary text in an expected object.
            const QJsonValue expect =
                it.value() == QJsonValue(QStringLiteral("FRESH")) ? QJsonValue(freshId) : it.value();
            QCOMPARE(out.value(it.key()), expect);
        }
    }

    void readerReplacesEveryField()
    {
        MappingItem mapping;
        mapping.setName(QStringLiteral("old"));
        mapping.setSourceColumnId(QStringLiteral("c1"));
        mapping.setTargetModelId(QStringLiteral("m2"));
        const QString id = mapping.id();
        // The input lacks the source column and target model set above, so both must turn empty.
        // The id is the exception and stays when none is given.
        mapping.fromJson(jsonObject(R"j({"name":"new"})j"));
        QCOMPARE(mapping.id(), id);
        QCOMPARE(mapping.name(), QStringLiteral("new"));
        QVERIFY(mapping.sourceColumnId().isEmpty());
        QVERIFY(mapping.targetModelId().isEmpty());
    }

    // readBack is the number after writing and reading again. 7 and -1 lie outside the range 0 to
    // 3, so they are written as "unique" and come back as 2.
    void constraintTypeText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("readBack");
        QTest::newRow("primary key") << 0 << "primaryKey" << 0;
        QTest::newRow("foreign key") << 1 << "foreignKey" << 1;
        QTest::newRow("unique") << 2 << "unique" << 2;
        QTest::newRow("check") << 3 << "check" << 3;
        QTest::newRow("outside the enum") << 7 << "unique" << 2;
        QTest::newRow("negative") << -1 << "unique" << 2;
    }

    void constraintTypeText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, readBack);
        ConstraintItem constraint;
        constraint.setType(type);
        // The setter keeps a number outside the range as it is; the fallback to unique happens
        // only on writing.
        QCOMPARE(constraint.type(), type);
        QCOMPARE(constraint.toJson().value("type").toString(), text);
        ConstraintItem copy;
        copy.fromJson(constraint.toJson());
        QCOMPARE(copy.type(), readBack);
    }

    // Integers beyond 2^53 survive the file exactly; a detour through double would round them.
    void sequenceNumbersSurviveExactly_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993");
        QTest::newRow("-(2^53 + 1)") << QByteArray("-9007199254740993");
        QTest::newRow("int64 max") << QByteArray("9223372036854775807");
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808");
    }

    void sequenceNumbersSurviveExactly()
    {
        QFETCH(QByteArray, number);
        const qint64 value = number.toLongLong();
        SequenceItem sequence;
        // The digits go straight into the JSON text, because a double on the way would turn
        // 9007199254740993 into 9007199254740992 before the reader saw it.
        sequence.fromJson(jsonObject("{\"startValue\":" + number + ",\"increment\":" + number + "}"));
        const QJsonObject written = sequence.toJson();
        QCOMPARE(written.value("startValue").toInteger(), value);
        QCOMPARE(written.value("increment").toInteger(), value);

        // The object may hold the exact number while its text form does not, so the digits are
        // also looked for in the text, which is then read once more.
        const QByteArray text = QJsonDocument(written).toJson(QJsonDocument::Compact);
        QVERIFY2(text.contains("\"startValue\":" + number), text.constData());
        SequenceItem again;
        again.fromJson(QJsonDocument::fromJson(text).object());
        QCOMPARE(again.toJson().value("startValue").toInteger(), value);
    }

    void relationshipDisplayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fromId");
        QTest::addColumn<QString>("toId");
        QTest::addColumn<QString>("shown");
        // Each id is cut to its first 8 characters, so 0123456789ab shows as 01234567.
        QTest::newRow("ids shortened") << ""
                                       << "0123456789ab"
                                       << "fedcba9876543210" << QString::fromUtf8("01234567 \u2192 fedcba98");
        QTest::newRow("short ids whole") << ""
                                         << "abc"
                                         << "de" << QString::fromUtf8("abc \u2192 de");
        // One missing end is enough for the fixed text; half an arrow is not shown. The next row
        // checks the other end.
        QTest::newRow("only from") << ""
                                   << "0123456789ab"
                                   << ""
                                   << "Relationship";
        QTest::newRow("only to") << ""
                                 << ""
                                 << "fedcba98"
                                 << "Relationship";
        // A name is shown as it is, even when both ends are known.
        QTest::newRow("name wins") << "orders_customer"
                                   << "0123456789ab"
                                   << "fedcba98"
                                   << "orders_customer";
    }

    void relationshipDisplayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, fromId);
        QFETCH(QString, toId);
        QFETCH(QString, shown);
        RelationshipItem relationship;
        relationship.setName(name);
        relationship.setFromTableId(fromId);
        relationship.setToTableId(toId);
        QCOMPARE(relationship.displayName(), shown);
    }

    void diagramReaderLeavesSceneData()
    {
        DiagramItem diagram;
        const QJsonObject scene = jsonObject(R"j({"entities":[{"id":"e"}],"dialect":"MySQL"})j");
        diagram.setSceneData(scene);
        // The input holds a sceneData key of its own. The reader must neither take it over nor
        // clear the scene set before.
        diagram.fromJson(jsonObject(R"j({"name":"Main","sceneData":{}})j"));
        QCOMPARE(diagram.sceneData(), scene);
        QVERIFY(!diagram.toJson().contains("sceneData"));
        // QJsonObject gives its keys in sorted order, so this list does not depend on the order of
        // writing. It also fails if a further key appears.
        QCOMPARE(diagram.toJson().keys(), QStringList({"id", "modelId", "name"}));
    }

    void documentIsShownByFileName()
    {
        DocumentItem document;
        // A document's name() follows its file name, so it is empty until one is read.
        QVERIFY(document.name().isEmpty());
        document.fromJson(jsonObject(R"j({"fileName":"erd.png"})j"));
        QCOMPARE(document.name(), QStringLiteral("erd.png"));
        QCOMPARE(document.fileName(), QStringLiteral("erd.png"));
    }
};

// Column data types: the text is split on entry and joined only for display.
class ColumnItemTest : public QObject {
    Q_OBJECT
private slots:
    // In the size columns -1 means unset. A row gives a starting type with sizes, the text then
    // entered, and the type, sizes and display that must result.
    void setDataType_data()
    {
        QTest::addColumn<QString>("before"); // type set first, "" for a new column
        QTest::addColumn<int>("length");     // sizes set after `before`
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<int>("wantLength");
        QTest::addColumn<int>("wantPrecision");
        QTest::addColumn<int>("wantScale");
        QTest::addColumn<QString>("display");

        QTest::newRow("length suffix") << "" << -1 << -1 << -1 << "varchar(50)"
                                       << "varchar" << 50 << -1 << -1 << "varchar(50)";
        QTest::newRow("numeric pair") << "" << -1 << -1 << -1 << "DECIMAL(10,2)"
                                      << "DECIMAL" << -1 << 10 << 2 << "DECIMAL(10,2)";
        // The blank after the comma is accepted on entry but not kept: the display joins the
        // numbers as (10,2).
        QTest::newRow("numeric pair with blank") << "" << -1 << -1 << -1 << "DECIMAL(10, 2)"
                                                 << "DECIMAL" << -1 << 10 << 2 << "DECIMAL(10,2)";
        // A single number is the precision for a numeric type, but the length for others, as in
        // varchar(50).
        QTest::newRow("numeric single") << "" << -1 << -1 << -1 << "DECIMAL(10)"
                                        << "DECIMAL" << -1 << 10 << -1 << "DECIMAL(10)";
        // A suffix sets all sizes afresh: 3 replaces the length of 7, and the old precision 10 and
        // scale 2 are unset.
        QTest::newRow("suffix resets other kind") << "DECIMAL" << 7 << 10 << 2 << "CHAR(3)"
                                                  << "CHAR" << 3 << -1 << -1 << "CHAR(3)";
        // A pair makes sense only for a numeric type. Here the text is stored unsplit, parentheses
        // included, and no size is set.
        QTest::newRow("pair after non-numeric kept whole")
            << "" << -1 << -1 << -1 << "VARCHAR(10,2)"
            << "VARCHAR(10,2)" << -1 << -1 << -1 << "VARCHAR(10,2)";
        QTest::newRow("MAX kept whole") << "" << -1 << -1 << -1 << "VARCHAR(MAX)"
                                        << "VARCHAR(MAX)" << -1 << -1 << -1 << "VARCHAR(MAX)";
        QTest::newRow("empty suffix kept whole") << "" << -1 << -1 << -1 << "VARCHAR()"
                                                 << "VARCHAR()" << -1 << -1 << -1 << "VARCHAR()";
        // Splitting would leave no type name in front of the parenthesis, so the text stays whole.
        QTest::newRow("leading parenthesis kept whole") << "" << -1 << -1 << -1 << "(10)"
                                                        << "(10)" << -1 << -1 << -1 << "(10)";
        QTest::newRow("trimmed") << "" << -1 << -1 << -1 << "  TEXT  "
                                 << "TEXT" << -1 << -1 << -1 << "TEXT";
        // Without a suffix the new type decides which old sizes remain. DECIMAL takes no length,
        // so the 50 goes.
        QTest::newRow("to numeric drops length") << "VARCHAR" << 50 << -1 << -1 << "DECIMAL"
                                                 << "DECIMAL" << -1 << -1 << -1 << "DECIMAL";
        // INTEGER does not count as numeric in this split, so it keeps the length of 50 and even
        // shows it.
        QTest::newRow("integer keeps length") << "VARCHAR" << 50 << -1 << -1 << "INTEGER"
                                              << "INTEGER" << 50 << -1 << -1 << "INTEGER(50)";
        QTest::newRow("to non-numeric drops precision") << "NUMERIC" << -1 << 12 << 3 << "TEXT"
                                                        << "TEXT" << -1 << -1 << -1 << "TEXT";
        // Both types are numeric, so precision 12 and scale 3 carry over and appear in the
        // display.
        QTest::newRow("numeric to numeric keeps sizes") << "NUMERIC" << -1 << 12 << 3 << "decimal"
                                                        << "decimal" << -1 << 12 << 3 << "decimal(12,3)";
        // Clearing the type touches no size, not even a length beside a precision, and the display
        // is empty without a type.
        QTest::newRow("empty text keeps sizes") << "NUMERIC" << 4 << 12 << 3 << ""
                                                << "" << 4 << 12 << 3 << "";
        // A scale alone is kept but not shown, since the display needs a precision to put before
        // it.
        QTest::newRow("scale without precision") << "NUMERIC" << -1 << -1 << 2 << "NUMERIC"
                                                 << "NUMERIC" << -1 << -1 << 2 << "NUMERIC";
    }

    void setDataType()
    {
        QFETCH(QString, before);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, text);
        ColumnItem column;
        // The starting type has to come before the sizes, because setting a type can clear them.
        // The second setDataType call below is the one under test.
        column.setDataType(before);
        column.setLength(length);
        column.setPrecision(precision);
        column.setScale(scale);
        column.setDataType(text);
        // QTEST compares with the named column of the current row, so the wanted values need no
        // QFETCH.
        QTEST(column.dataType(), "dataType");
        QTEST(column.length(), "wantLength");
        QTEST(column.precision(), "wantPrecision");
        QTEST(column.scale(), "wantScale");
        QTEST(column.displayType(), "display");
    }

    void unsetSizesAreNotWritten()
    {
        ColumnItem column;
        // Splits into precision 8 and scale 0. The length stays unset and so gets no key.
        column.setDataType(QStringLiteral("NUMERIC(8,0)"));
        QJsonObject written = column.toJson();
        QCOMPARE(written.value("precision").toInt(), 8);
        QCOMPARE(written.value("scale").toInt(), 0);
        QVERIFY(!written.contains("length"));

        // Setting -1 takes a size away again, and its key with it. A reader that finds no key
        // leaves the size at -1, so unset survives writing and reading.
        column.setPrecision(-1);
        column.setScale(-1);
        written = column.toJson();
        QVERIFY(!written.contains("precision") && !written.contains("scale") && !written.contains("length"));
        ColumnItem copy;
        copy.fromJson(written);
        QCOMPARE(copy.precision(), -1);
        QCOMPARE(copy.scale(), -1);
        QCOMPARE(copy.length(), -1);
    }

    void rereadReplacesClassifications()
    {
        ColumnItem column;
        column.fromJson(jsonObject(R"j({"classifications":[{"id":"k1","name":"PII"}]})j"));
        // The classifications are QObject children of the column, so findChild reaches them.
        auto* first = column.findChild<ClassificationItem*>();
        QVERIFY(first);
        QPointer<ClassificationItem> guard(first);
        column.fromJson(jsonObject(R"j({"classifications":[{"id":"k2","name":"HIPAA"}]})j"));
        QVERIFY(guard.isNull()); // deleted at once, not deferred
        // A count of one shows that the second reading replaced the list and did not add to it.
        QCOMPARE(column.findChildren<ClassificationItem*>().size(), 1);
        // Neither input has a classification key, so the label is taken from the new list's first
        // entry and the old PII does not linger.
        QCOMPARE(column.classification(), QStringLiteral("HIPAA"));
    }
};

// Both Q_OBJECT classes are defined in this source file, so their moc output has to be included
// below, after the definitions.
TESSVAR_TEST(ModelItemsTest)
TESSVAR_TEST(ColumnItemTest)
#include "ModelItemsTest.moc"
