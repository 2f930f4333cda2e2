/*
 * Checks how an EntityItem is turned into its JSON object and rebuilt from one, through toJson and
 * fromJson. The JSON texts pass through parse, then either readEntity builds a new item from them
 * or a test calls fromJson on an item that already holds state, to pin what a further read resets,
 * replaces or leaves alone. Assertions look at the item or at what it writes back. Qt Test runs
 * the private slots, and a slot with a trailing _data fills the table that the slot of the same
 * name fetches with QFETCH. Tests share no items.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace entity_test;

namespace {

// JSON written with single quotes, to keep the test texts readable.
QJsonObject parse(const char* text)
{
    // The swap works on the raw bytes, so an apostrophe inside a value would become a quote too
    // and break the text. A text that does not parse gives an empty object, not an error, and the
    // test then behaves as if it had read {}.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// Builds an item as a loader would: title in the constructor, id through setId, the rest through
// fromJson. The caller owns the result. A missing title gives an empty one.
std::unique_ptr<EntityItem> readEntity(const QJsonObject& json)
{
    std::unique_ptr<EntityItem> entity(
        new EntityItem(json.value(QStringLiteral("title")).toString(), QSizeF(150, 70)));
    // Without an id key setId is not called, so the item goes on answering id() with its address
    // number.
    if (json.contains(QStringLiteral("id")))
        entity->setId(json.value(QStringLiteral("id")).toString());
    entity->fromJson(json);
    return entity;
}

// A table object with `rows` rows and `hidden` hidden column ids, all distinct.
QJsonObject wideTable(int rows, int hidden)
{
    // Even rows are BIGINT and odd rows TEXT, and row 0 alone is the primary key: wideTable(2, 0)
    // gives column_0 BIGINT with columnId c0, then column_1 TEXT with c1.
    QJsonArray attributes;
    for (int r = 0; r < rows; ++r) {
        attributes.append(QJsonObject{{"name", QStringLiteral("column_%1").arg(r)},
                                      {"type", r % 2 ? QStringLiteral("TEXT") : QStringLiteral("BIGINT")},
                                      {"isPrimaryKey", r == 0},
                                      {"columnId", QStringLiteral("c%1").arg(r)}});
    }
    // The ids have to differ, because the reader drops repeated hidden ids and the caller compares
    // the number read with the number asked for.
    QJsonArray hiddenIds;
    for (int h = 0; h < hidden; ++h)
        hiddenIds.append(QStringLiteral("h%1").arg(h));
    return QJsonObject{{"title", "wide"}, {"attributes", attributes}, {"hiddenColumns", hiddenIds}};
}

} // namespace

// The entity object of the diagram JSON: writing, reading, legacy forms.
class EntityJsonTest : public QObject {
    Q_OBJECT

private slots:
    // Pins the smallest object the writer produces. An added key that is written unconditionally
    // fails here.
    void minimalTable()
    {
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        entity->setId(QStringLiteral("e1"));
        entity->setPos(12.5, -4);
        const QJsonObject json = entity->toJson();
        // QJsonObject returns its keys sorted, so the list is alphabetical whatever the order of
        // writing. Comparing the whole list also proves that kind, hiddenColumns and the colour
        // keys are left out while they hold their defaults.
        QCOMPARE(json.keys(), (QStringList{"attributes", "id", "perspective", "title", "x", "y"}));
        QCOMPARE(json.value("id").toString(), QStringLiteral("e1"));
        QCOMPARE(json.value("x").toDouble(), 12.5);
        QCOMPARE(json.value("y").toDouble(), -4.0);
        QCOMPARE(json.value("perspective").toString(), QStringLiteral("full"));
        QVERIFY(json.value("attributes").toArray().isEmpty());

        // Without an id the address number is written, the same text id() answers.
        std::unique_ptr<EntityItem> anonymous(new EntityItem(QStringLiteral("A"), QSizeF(150, 70)));
        QCOMPARE(anonymous->toJson().value("id").toString(), anonymous->id());
    }

    // The kind is matched exactly: 'Entity-View' with capitals is not recognised and leaves a
    // table. Perspective texts are read more leniently, see perspectiveValues_data.
    void kindText()
    {
        std::unique_ptr<EntityItem> view(new EntityItem(QStringLiteral("V"), QSizeF(150, 70)));
        view->setKind(EntityKind::EntityView);
        QCOMPARE(view->toJson().value("kind").toString(), QStringLiteral("entity-view"));
        QCOMPARE(readEntity(view->toJson())->kind(), EntityKind::EntityView);
        QCOMPARE(readEntity(parse("{'kind': 'Entity-View'}"))->kind(), EntityKind::Table);
    }

    // A colour key is written only when the colour differs from its default; an empty expected
    // text stands for a key that is left out. The comparison is exact: a border of blue 1 instead
    // of 0 is written, and so is a fill with alpha 0 that still carries green, since
    // Qt::transparent is black with alpha 0. Texts put alpha first, so opaque (0, 0, 1) becomes
    // #ff000001.
    void colourKeys_data()
    {
        QTest::addColumn<QColor>("lightBorder");
        QTest::addColumn<QColor>("darkBorder");
        QTest::addColumn<QColor>("lightFill");
        QTest::addColumn<QString>("expectFgLight");
        QTest::addColumn<QString>("expectFgDark");
        QTest::addColumn<QString>("expectBgLight");
        QTest::newRow("defaults") << QColor(Qt::black) << QColor("#c0c0c0") << QColor(Qt::transparent) << ""
                                  << ""
                                  << "";
        QTest::newRow("almost black")
            << QColor(0, 0, 1) << QColor(Qt::red) << QColor(Qt::transparent) << "#ff000001"
            << "#ffff0000"
            << "";
        QTest::newRow("clear but not transparent black")
            << QColor(Qt::black) << QColor("#c0c0c0") << QColor(0, 255, 0, 0) << ""
            << ""
            << "#0000ff00";
    }

    void colourKeys()
    {
        QFETCH(QColor, lightBorder);
        QFETCH(QColor, darkBorder);
        QFETCH(QColor, lightFill);
        QFETCH(QString, expectFgLight);
        QFETCH(QString, expectFgDark);
        QFETCH(QString, expectBgLight);
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        DualThemeColorScheme scheme;
        // The four colours are given in the order background, header, border, text.
        scheme.light = {lightFill, QColor(Qt::transparent), lightBorder, QColor(Qt::transparent)};
        scheme.dark = {QColor(Qt::transparent), QColor(Qt::transparent), darkBorder, QColor(Qt::transparent)};
        entity->setColorScheme(scheme);
        const QJsonObject json = entity->toJson();
        // value() on a missing key gives an undefined value whose toString() is empty, which is
        // how the empty expectations match.
        QCOMPARE(json.value("fgLight").toString(), expectFgLight);
        QCOMPARE(json.value("fgDark").toString(), expectFgDark);
        QCOMPARE(json.value("bgLight").toString(), expectBgLight);
        // Header, text and dark background are transparent in each data row, so their keys must be
        // absent.
        QVERIFY(!json.contains("hdrLight") && !json.contains("txtDark") && !json.contains("bgDark"));
    }

    void writtenReadWrittenIsIdentical_data()
    {
        QTest::addColumn<bool>("view");
        QTest::newRow("table") << false;
        QTest::newRow("view") << true;
    }

    // Fills nearly every stored property, writes, reads into a new item and writes again. Any
    // property that the reader loses or changes shows up as a difference between the two texts. It
    // runs once as a table and once as a view.
    void writtenReadWrittenIsIdentical()
    {
        QFETCH(bool, view);
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("Orders"), QSizeF(150, 70)));
        entity->setId(QStringLiteral("8f1f0d6e-0000-4000-8000-000000000001"));
        entity->setPos(100.25, 42);
        if (view)
            entity->setKind(EntityKind::EntityView);
        // The last argument is the inherited flag. It is set for rows 0 and 2 in the view run
        // only, so the table run also shows that the flag reads as false there.
        entity->addAttribute(QStringLiteral("id"), QStringLiteral("BIGINT"), true, false, false, view);
        entity->addAttribute(QStringLiteral("code"), QStringLiteral("VARCHAR(20)"), false, true, false,
                             false);
        entity->addAttribute(QStringLiteral("cust"), QStringLiteral("INT"), false, false, true, view);
        // Row links are set by index after the rows exist: index 2 is cust, the foreign key row.
        entity->setAttributeFkEdgeId(2, QStringLiteral("edge-7"));
        entity->setAttributeColumnId(0, QStringLiteral("col-0"));
        entity->setAttributeColumnId(2, QStringLiteral("col-2"));
        entity->addHiddenColumn(QStringLiteral("hidden-1"));
        entity->addHiddenColumn(QStringLiteral("hidden-2"));
        DualThemeColorScheme scheme;
        scheme.light = {QColor("#fff0f0"), QColor("#ffe0e0"), QColor("#800000"), QColor("#200000")};
        scheme.dark = {QColor(20, 0, 0, 200), QColor("#300000"), QColor("#ff8080"), QColor("#ffe0e0")};
        entity->setColorScheme(scheme);
        setPerspective(*entity, QStringLiteral("name-primary-foreign"));

        const QJsonObject first = entity->toJson();
        // The dark background is the one colour here with partial alpha: alpha 200 is c8 and red
        // 20 is 14, giving #c8140000. A writer that dropped alpha would lose it.
        QCOMPARE(first.value("bgDark").toString(), QStringLiteral("#c8140000"));
        QCOMPARE(rowObject(first, 0).value("inherited").toBool(), view);

        std::unique_ptr<EntityItem> copy = readEntity(first);
        const QJsonObject second = copy->toJson();
        // Both documents are compared as text. Keys are sorted on output, so a mismatch means
        // different content, not a different order of writing.
        QCOMPARE(QJsonDocument(second).toJson(), QJsonDocument(first).toJson());
        // Equal texts alone would not notice a property missing from both, so the copy's own state
        // is checked as well.
        QCOMPARE(copy->perspective(), EntityPerspective::NamePrimaryForeign);
        QCOMPARE(copy->hiddenColumns(), (QStringList{"hidden-1", "hidden-2"}));
        QCOMPARE(copy->dualColorScheme(), entity->dualColorScheme());
    }

    // Padding, letter case and an underscore in place of a hyphen make no difference to the text
    // form, and pk-fk is accepted as a short name. Whole numbers work as well, 2 being NamePrimary
    // and 3 NameOnly. Anything else, including 0, 4, -1, 2.5, a boolean, unknown text or no key,
    // gives Full.
    void perspectiveValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<EntityPerspective>("expected");
        QTest::newRow("padded mixed case")
            << "{'perspective': ' Name_Primary '}" << EntityPerspective::NamePrimary;
        QTest::newRow("pk-fk") << "{'perspective': 'pk-fk'}" << EntityPerspective::NamePrimaryForeign;
        QTest::newRow("name-only") << "{'perspective': 'name-only'}" << EntityPerspective::NameOnly;
        QTest::newRow("unknown text") << "{'perspective': 'compact'}" << EntityPerspective::Full;
        QTest::newRow("number 2") << "{'perspective': 2}" << EntityPerspective::NamePrimary;
        QTest::newRow("number 3") << "{'perspective': 3}" << EntityPerspective::NameOnly;
        QTest::newRow("number 0") << "{'perspective': 0}" << EntityPerspective::Full;
        QTest::newRow("number 4") << "{'perspective': 4}" << EntityPerspective::Full;
        QTest::newRow("number -1") << "{'perspective': -1}" << EntityPerspective::Full;
        QTest::newRow("number 2.5") << "{'perspective': 2.5}" << EntityPerspective::Full;
        QTest::newRow("boolean") << "{'perspective': true}" << EntityPerspective::Full;
        QTest::newRow("missing") << "{}" << EntityPerspective::Full;
    }

    void perspectiveValues()
    {
        QFETCH(QString, json);
        QFETCH(EntityPerspective, expected);
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        // The item starts away from Full, so the rows that expect Full prove that a missing or
        // unusable value resets the perspective instead of leaving the old one.
        setPerspective(*entity, QStringLiteral("name"));
        entity->fromJson(parse(json.toUtf8().constData()));
        QCOMPARE(entity->perspective(), expected);
    }

    // Badges count only for a row without explicit key flags. Row a takes both pk and Fk, in any
    // letter case, and skips the number 3. Row b has isForeignKey, so its PK and UK badges are
    // ignored and it is a foreign key only. Row c takes uk and skips the unknown text.
    void legacyBadges()
    {
        auto entity = readEntity(
            parse("{'attributes': ["
                  "            {'name': 'a', 'type': 'INT', 'badges': ['pk', 'Fk', 3]},"
                  "            {'name': 'b', 'type': 'INT', 'isForeignKey': true, 'badges': ['PK', 'UK']},"
                  "            {'name': 'c', 'type': 'INT', 'badges': ['uk', 'other']}]}"));
        QCOMPARE(entity->attributeCount(), 3);
        QVERIFY(entity->isAttributePrimaryKey(0));
        QVERIFY(isForeignKeyRow(*entity, 0));
        QVERIFY(!entity->isAttributePrimaryKey(1));
        QVERIFY(!entity->isAttributeUniqueKey(1));
        QVERIFY(isForeignKeyRow(*entity, 1));
        QVERIFY(entity->isAttributeUniqueKey(2));
        QVERIFY(!isForeignKeyRow(*entity, 2));
        // No writer produces badges.
        QVERIFY(!rowObject(entity->toJson(), 0).contains("badges"));
    }

    // The edge id and the foreign key flag are read independently: row a keeps edge-1 but is
    // neither a foreign key nor drawn in italics. An edge id that is not a string, such as 17,
    // reads as empty.
    void edgeIdWithoutForeignKeyFlagIsKept()
    {
        auto entity = readEntity(
            parse("{'attributes': ["
                  "            {'name': 'a', 'type': 'INT', 'fkEdgeId': 'edge-1'},"
                  "            {'name': 'b', 'type': 'INT', 'isForeignKey': true, 'fkEdgeId': 17}]}"));
        QCOMPARE(entity->attributeFkEdgeId(0), QStringLiteral("edge-1"));
        QVERIFY(!isForeignKeyRow(*entity, 0));
        QVERIFY(!entity->nameCell(0).font().italic());
        QCOMPARE(entity->attributeFkEdgeId(1), QString());
    }

    // Rows are told apart by position, not by name. A reader that looked rows up by name would put
    // the second id's type, flags and links on row 0, or merge the two.
    void sameNamedElementsStayTwoRows()
    {
        auto entity = readEntity(
            parse("{'attributes': ["
                  "            {'name': 'id', 'type': 'INT', 'isPrimaryKey': true, 'columnId': 'c1'},"
                  "            {'name': 'ref', 'type': 'TEXT', 'columnId': 'c2'},"
                  "            {'name': 'id', 'type': 'BIGINT', 'isForeignKey': true, 'fkEdgeId': 'e9', "
                  "'columnId': 'c3'}]}"));
        QCOMPARE(rowNames(*entity), (QStringList{"id", "ref", "id"}));
        QVERIFY(entity->isAttributePrimaryKey(0));
        QCOMPARE(entity->attributeType(0), QStringLiteral("INT"));
        QCOMPARE(entity->attributeColumnId(0), QStringLiteral("c1"));
        QCOMPARE(entity->attributeFkEdgeId(0), QString());
        QVERIFY(!entity->isAttributePrimaryKey(2));
        QVERIFY(isForeignKeyRow(*entity, 2));
        QCOMPARE(entity->attributeType(2), QStringLiteral("BIGINT"));
        QCOMPARE(entity->attributeColumnId(2), QStringLiteral("c3"));
        QCOMPARE(entity->attributeFkEdgeId(2), QStringLiteral("e9"));
        QCOMPARE(entity->attributeColumnId(1), QStringLiteral("c2"));

        // And they survive the next save and reopen.
        auto again = readEntity(entity->toJson());
        QCOMPARE(QJsonDocument(again->toJson()).toJson(), QJsonDocument(entity->toJson()).toJson());
    }

    // A handler of structureChanged that removes a row while the reader appends: every later row keeps
    // its own column link.
    void rowRemovedWhileReadingKeepsColumnLinks()
    {
        EntityItem entity(QStringLiteral("T"), QSizeF(150, 70));
        bool removed = false;
        // The connection is direct, so the handler runs inside fromJson, between two appended
        // rows.
        QObject::connect(&entity, &EntityItem::structureChanged, &entity, [&]() {
            // The count reaches 2 twice: after b is appended and, once a is gone, again after c.
            // The flag limits the removal to the first time, and it is set before the call so that
            // signals raised by the removal itself cannot enter the branch.
            if (!removed && entity.attributeCount() == 2) {
                removed = true;
                entity.removeAttributeAt(0);
            }
        });
        entity.fromJson(parse("{'attributes': [{'name': 'a', 'type': 'INT', 'columnId': 'c1'},"
                              "{'name': 'b', 'type': 'INT', 'columnId': 'c2', 'fkEdgeId': 'e2'},"
                              "{'name': 'c', 'type': 'INT', 'columnId': 'c3'}]}"));
        QVERIFY(removed);
        QCOMPARE(rowNames(entity), (QStringList{"b", "c"}));
        // After the removal b sits at row 0 and c, the third JSON element, lands at row 1. Links
        // stored by JSON position would go to the wrong row or to none.
        QCOMPARE(entity.attributeColumnId(0), QStringLiteral("c2"));
        QCOMPARE(entity.attributeFkEdgeId(0), QStringLiteral("e2"));
        QCOMPARE(entity.attributeColumnId(1), QStringLiteral("c3"));
    }

    // Trimming changes the name alone; the column id read from the same element stays with the
    // row. An empty columnId counts as no link.
    void trailingBlankNameIsTrimmedWithItsColumn()
    {
        auto entity =
            readEntity(parse("{'attributes': [{'name': 'amount  ', 'type': 'INT', 'columnId': 'c7'},"
                             "                                                          {'name': 'x', "
                             "'type': 'INT', 'columnId': ''}]}"));
        QCOMPARE(entity->attributeName(0), QStringLiteral("amount"));
        QCOMPARE(entity->attributeColumnId(0), QStringLiteral("c7"));
        QCOMPARE(entity->attributeColumnId(1), QString());
    }

    void hiddenColumns()
    {
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        // The reader keeps the first of equal ids in their order and drops empty ones and values
        // that are not strings, so five elements leave a and b.
        entity->fromJson(parse("{'hiddenColumns': ['a', '', 'a', 'b', 5]}"));
        QCOMPARE(entity->hiddenColumns(), (QStringList{"a", "b"}));
        // A missing key clears the list; ids from an earlier read do not survive. addHiddenColumn
        // applies the same rules for empty and repeated ids.
        entity->fromJson(parse("{}"));
        QVERIFY(entity->hiddenColumns().isEmpty());
        entity->addHiddenColumn(QStringLiteral("z"));
        entity->addHiddenColumn(QStringLiteral("z"));
        entity->addHiddenColumn(QString());
        QCOMPARE(entity->hiddenColumns(), QStringList{"z"});
    }

    // The reader asks whether both keys are present, not whether they are numbers. One key alone
    // leaves the position at (5, 6), while 'oops' counts as present and converts to 0, moving the
    // item to (100, 0).
    void positionNeedsBothCoordinates()
    {
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        entity->setPos(5, 6);
        entity->fromJson(parse("{'x': 100}"));
        QCOMPARE(entity->pos(), QPointF(5, 6));
        entity->fromJson(parse("{'y': 100}"));
        QCOMPARE(entity->pos(), QPointF(5, 6));
        entity->fromJson(parse("{'x': 100, 'y': 'oops'}"));
        QCOMPARE(entity->pos(), QPointF(100, 0));
    }

    void titleAndColoursRead()
    {
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        QSignalSpy titles(entity.get(), &EntityItem::titleChanged);
        entity->fromJson(parse("{'title': 'Customers', 'bgLight': '#FF8800', 'txtLight': 'red',"
                               "                                   'fgDark': 'not a colour'}"));
        QCOMPARE(entity->title(), QStringLiteral("Customers"));
        QCOMPARE(titles.count(), 1);
        entity->fromJson(parse("{'title': 'Customers'}"));
        // Reading the title it already has emits no second titleChanged.
        QCOMPARE(titles.count(), 1);
        // The object read last had no colour keys, yet the colours from the first read are still
        // written. Unlike hidden columns and perspective, colours stay as they are when their keys
        // are missing.
        const QJsonObject json = entity->toJson();
        // Colours are normalised on writing: #FF8800 gains the opaque alpha ff, and the name red
        // becomes #ffff0000.
        QCOMPARE(json.value("bgLight").toString(), QStringLiteral("#ffff8800"));
        QCOMPARE(json.value("txtLight").toString(), QStringLiteral("#ffff0000"));
        // An unparsable colour is left out when written.
        QVERIFY(!json.contains("fgDark"));
        // The unreadable border falls back to the theme's own border, not to the light gray that a
        // new entity starts with.
        QCOMPARE(entity->effectiveColorScheme(ThemeKind::Dark).border, ThemeManager::darkColors().itemBorder);
    }

    // A wide table, or one with many hidden ids, is read whole and laid out once (how its reading time
    // grows is measured by bench_EntityReadBench).
    void wideObjectsReadWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("hidden");
        QTest::newRow("4,000 rows") << 4000 << 0;
        // One row is the minimum here, because the test looks at row rows - 1.
        QTest::newRow("64,000 hidden ids") << 1 << 64000;
    }

    void wideObjectsReadWhole()
    {
        QFETCH(int, rows);
        QFETCH(int, hidden);
        QGraphicsScene scene;
        // A plain pointer, because addItem hands ownership to the scene, which deletes the item.
        auto* entity = new EntityItem(QStringLiteral("wide"), QSizeF(150, 70));
        scene.addItem(entity);
        entity->fromJson(wideTable(rows, hidden));

        QCOMPARE(entity->attributeCount(), rows);
        QCOMPARE(entity->attributeColumnId(rows - 1), QStringLiteral("c%1").arg(rows - 1));
        // Row r starts at 33 + 18 * r and the box adds 45 to its rows: with 4,000 rows the last
        // starts at 72015 and the box is 72045 high.
        QCOMPARE(entity->nameCell(rows - 1).pos().y(), 33.0 + 18 * (rows - 1));
        QCOMPARE(entity->rect().height(), 45.0 + 18 * rows);
        QVERIFY(entity->nameCell(rows - 1).isLastRow());
        // With a single row there is no row before the last, and the first half of the condition
        // skips the lookup at index -1.
        QVERIFY(rows == 1 || !entity->nameCell(rows - 2).isLastRow());
        QCOMPARE(entity->hiddenColumns().size(), hidden);
        if (hidden > 0)
            QCOMPARE(entity->hiddenColumns().last(), QStringLiteral("h%1").arg(hidden - 1));
    }

    void readingReplacesEveryRow()
    {
        std::unique_ptr<EntityItem> entity(new EntityItem(QStringLiteral("T"), QSizeF(150, 70)));
        addRows(*entity, {{"old1", "INT", true}, {"old2", "INT"}});
        QSignalSpy structure(entity.get(), &EntityItem::structureChanged);
        entity->fromJson(parse("{'attributes': [{'name': 'new', 'type': 'TEXT'}]}"));
        QCOMPARE(rowNames(*entity), QStringList{"new"});
        // The signal comes once per row change, two for the old rows removed and one for the new
        // row appended. The spy is created after addRows, so the setup is not counted.
        QCOMPARE(structure.count(), 3);

        // An empty array is not the same as nothing to do: it removes the rows that are there.
        entity->fromJson(parse("{'attributes': []}"));
        QCOMPARE(entity->attributeCount(), 0);
    }
};

TESSVAR_TEST(EntityJsonTest)
#include "EntityJsonTest.moc"
