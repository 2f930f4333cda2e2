/*
 * Pins the geometry, fonts, colours, painted pixels and edit frame of an EntityItem. Tests build
 * an item with makeEntity, change it through its setters or fromJson, and read the outcome from
 * the item and its cells; one renders the scene and samples pixels. The expected numbers share one
 * scheme: the first shown row starts at y 33, each row takes 18, and a box with rows is 45 plus 18
 * per row high, so a changed layout constant fails in several tests at once. Items placed in a
 * scene belong to it; the others are held by a unique_ptr.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include <QGraphicsView>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace entity_test;

// Size, layout, row visibility, key styles, colours and painting of the entity box.
class EntityLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void emptyTableIsMinimalAndTitleCentred()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T")));
        QCOMPARE(entity->rect(), QRectF(0, 0, 140, 40));
        // The bounding rectangle is 3 larger on each side, so 140 by 40 becomes 146 by 46. The
        // rendering test uses the same margin around the box.
        QCOMPARE(entity->boundingRect(), QRectF(-3, -3, 146, 46));

        QFont titleFont = cellFont(true);
        const QFontMetricsF metrics(titleFont);
        // The title is centred by its bold text width in the box and by its line height in the 28
        // high header, but it never starts left of 10 or above 2.
        const qreal expectedX = std::max(10.0, (140 - metrics.horizontalAdvance(QStringLiteral("T"))) / 2);
        const qreal expectedY = std::max(2.0, (28 - metrics.height()) / 2);
        QCOMPARE(entity->titleCell().pos(), QPointF(expectedX, expectedY));
    }

    // The heights come from the number of shown rows: 135 for five, 99 for three, 81 for two. With
    // none shown the box is 40 high, not 45. A row that is only a unique key is hidden in both key
    // perspectives, and a row that is primary and foreign shows in each of them.
    void heightFollowsShownRows_data()
    {
        QTest::addColumn<QString>("perspective");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QList<bool>>("visible");
        // Rows: plain, primary key, unique key, foreign key, primary + foreign key.
        QTest::newRow("full") << "full" << 45.0 + 5 * 18 << QList<bool>{true, true, true, true, true};
        QTest::newRow("pk-fk") << "name-primary-foreign" << 45.0 + 3 * 18
                               << QList<bool>{false, true, false, true, true};
        QTest::newRow("pk") << "name-primary" << 45.0 + 2 * 18
                            << QList<bool>{false, true, false, false, true};
        QTest::newRow("name") << "name" << 40.0 << QList<bool>{false, false, false, false, false};
    }

    void heightFollowsShownRows()
    {
        QFETCH(QString, perspective);
        QFETCH(qreal, height);
        QFETCH(QList<bool>, visible);

        // The three flags after the type are primary, unique and foreign key, in that order; the
        // rows match the positions in the visible lists.
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("Orders"), {{"note", "TEXT"},
                                                  {"id", "INT", true},
                                                  {"code", "TEXT", false, true},
                                                  {"cust", "INT", false, false, true},
                                                  {"both", "INT", true, false, true}}));
        setPerspective(*entity, perspective);
        // Hidden rows still count and keep their index; only the layout skips them.
        QCOMPARE(entity->attributeCount(), 5);
        QCOMPARE(entity->rect().height(), height);

        // For name-primary-foreign, rows 1, 3 and 4 sit at y 33, 51 and 69, and lastShown ends as
        // 4. With the name perspective it stays -1.
        int shown = 0;
        int lastShown = -1;
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(entity->isAttributeVisible(i), visible.at(i));
            QCOMPARE(entity->nameCell(i).isVisible(), visible.at(i));
            QCOMPARE(entity->typeCell(i).isVisible(), visible.at(i));
            if (visible.at(i)) {
                // Hidden rows take no layout slot.
                QCOMPARE(entity->nameCell(i).pos().y(), 33.0 + 18 * shown);
                ++shown;
                lastShown = i;
            }
        }
        QCOMPARE(entity->visibleAttributeCount(), shown);
        // This needs a loop of its own, since the last shown row is known only after the first one
        // has ended. When nothing is shown, lastShown is -1 and no cell may claim to be last.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(entity->nameCell(i).isLastRow(), i == lastShown);
            QCOMPARE(entity->typeCell(i).isLastRow(), i == lastShown);
        }
        // Indexes just outside the rows answer false.
        QVERIFY(!entity->isAttributeVisible(-1));
        QVERIFY(!entity->isAttributeVisible(5));
    }

    void widthFollowsTheWidestContent()
    {
        // A long type pushes the width to name + 16 + type + 20; the key name is bold.
        const QString longType = QStringLiteral("VARCHAR(255) CHARACTER SET utf8mb4");
        std::unique_ptr<EntityItem> entity(
            makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"description", longType}}));
        // The widest name and the widest type are taken separately and may come from different
        // rows, because names and types form two columns. The 20 is the margin of 10 on either
        // side, and 16 is the gap between the columns.
        const qreal maxName =
            std::max(advance(QStringLiteral("id"), true), advance(QStringLiteral("description")));
        // The type cell of a key row is bold as well, so INT is measured in bold here.
        const qreal maxType = std::max(advance(QStringLiteral("INT"), true), advance(longType));
        QCOMPARE(entity->rect().width(), std::max(140.0, maxName + 16 + maxType + 20));
        QCOMPARE(entity->rect().height(), 45.0 + 2 * 18);

        // The type cell ends 10 from the right edge.
        const qreal right = entity->rect().width() - 10;
        // Types are aligned to the right, each by its own text width, while names all start at x
        // 10. Row 1 starts at 33 + 18 = 51.
        QCOMPARE(entity->typeCell(0).pos().x(), right - advance(QStringLiteral("INT"), true));
        QCOMPARE(entity->nameCell(1).pos(), QPointF(10, 51));

        // A title wider than the rows sets the width from the title cell.
        const QString longTitle = QStringLiteral("a_really_quite_long_table_title_for_testing_purposes");
        entity->setTitle(longTitle);
        const qreal titleWidth = entity->titleCell().boundingRect().width();
        // The title cell is at least 4 wider than its text. The box width follows the cell,
        // whereas centring uses the text, so the title starts at 12 or further right and the
        // minimum of 10 does not come into play.
        QVERIFY(titleWidth >= advance(longTitle, true) + 4);
        QCOMPARE(entity->rect().width(), titleWidth + 20);
        QCOMPARE(entity->titleCell().pos().x(),
                 std::max(10.0, (entity->rect().width() - advance(longTitle, true)) / 2));
    }

    void typeCellKeepsDistanceFromALongName()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"x", "INT"}}));
        // Widen the name cell after layout; the next layout keeps the type 12 right of it.
        entity->renameAttribute(0, QStringLiteral("a_very_long_column_name_indeed_it_is"));
        entity->layoutRows();
        const qreal nameWidth = entity->nameCell(0).naturalWidth();
        // The name starts at x 10 and the gap is 12, which gives the 22. The small tolerance
        // absorbs floating-point rounding in the sums.
        QVERIFY(entity->typeCell(0).pos().x() >= nameWidth + 22 - 1e-9);
        // The box has to grow with the moved type cell: name, gap of 12, type and the two margins
        // of 10.
        QVERIFY(entity->rect().width() >= nameWidth + 12 + entity->typeCell(0).naturalWidth() + 20 - 1e-9);
    }

    void repeatedUpdateSizeChangesNothing()
    {
        QGraphicsScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"id", "INT", true}}, &scene);
        const QRectF before = entity->rect();
        // The scene reports changes from the event loop, not at once. The changes caused by
        // building the item are flushed here, before the spy exists; the second call further down
        // gives updateSize the chance to be reported, without which a count of 0 would prove
        // nothing.
        QCoreApplication::processEvents();
        QSignalSpy changed(&scene, &QGraphicsScene::changed);
        entity->updateSize();
        entity->updateSize();
        QCOMPARE(entity->rect(), before);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
    }

    // Each key kind adds its own marks: primary gives bold and underline, unique gives bold,
    // foreign gives italics. A row that is primary and foreign carries all three.
    void keyStyles_data()
    {
        QTest::addColumn<bool>("pk");
        QTest::addColumn<bool>("uk");
        QTest::addColumn<bool>("fk");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("plain") << false << false << false << false << false << false;
        QTest::newRow("primary") << true << false << false << true << false << true;
        QTest::newRow("unique") << false << true << false << true << false << false;
        QTest::newRow("foreign") << false << false << true << false << true << false;
        QTest::newRow("primary foreign") << true << false << true << true << true << true;
    }

    void keyStyles()
    {
        QFETCH(bool, pk);
        QFETCH(bool, uk);
        QFETCH(bool, fk);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underlined);
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"col", "INT", pk, uk, fk}}));
        for (const EntityCell* cell : {&entity->nameCell(0), &entity->typeCell(0)}) {
            // Comparing two booleans checks both directions: bold where expected, and not bold
            // elsewhere.
            QCOMPARE(cell->font().weight() == QFont::Bold, bold);
            QCOMPARE(cell->font().italic(), italic);
            // The underline is a property of the cell and not of its font, and only the name cell
            // has it.
            QVERIFY(!cell->font().underline());
        }
        QCOMPARE(entity->nameCell(0).isUnderlined(), underlined);
        QVERIFY(!entity->typeCell(0).isUnderlined());
    }

    // A view has no keys. Both ways into that state are covered, setKind and reading JSON of that
    // kind, and the inherited flag has to outlive switching to a table and back.
    void switchingToViewClearsKeysButKeepsInherited()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(
            QStringLiteral("T"),
            {{"id", "INT", true}, {"code", "TEXT", false, true}, {"cust", "INT", false, false, true}}));
        entity->setAttributeFkEdgeId(2, QStringLiteral("edge-1"));
        QCOMPARE(entity->attributeFkEdgeId(2), QStringLiteral("edge-1"));

        // A view row read from JSON with the inherited flag keeps it through switches of the kind.
        QJsonObject json = entity->toJson();
        // toArray() gives a copy, so the extended array has to be inserted into the object again
        // to take effect.
        QJsonArray rows = json.value(QStringLiteral("attributes")).toArray();
        // The added row claims to be a primary key as well; in a view the reader must keep
        // inherited and drop the key.
        QJsonObject inheritedRow{
            {"name", "src"}, {"type", "INT"}, {"isPrimaryKey", true}, {"inherited", true}};
        rows.append(inheritedRow);
        json.insert(QStringLiteral("attributes"), rows);
        json.insert(QStringLiteral("kind"), QStringLiteral("entity-view"));
        entity->fromJson(json);
        QCOMPARE(entity->kind(), EntityKind::EntityView);
        // Going through Table shows that the cleared keys do not come back and that the flag is
        // not lost while the kind has no use for it.
        entity->setKind(EntityKind::Table);
        entity->setKind(EntityKind::EntityView);

        for (int i = 0; i < entity->attributeCount(); ++i) {
            QVERIFY(!entity->isAttributePrimaryKey(i));
            QVERIFY(!entity->isAttributeUniqueKey(i));
            QVERIFY(!isForeignKeyRow(*entity, i));
            QVERIFY(entity->attributeFkEdgeId(i).isEmpty());
            // Row 3 is the appended one. Inherited rows are drawn in italics like foreign keys, so
            // the italics here must not be taken for a key that was left over.
            const bool inherited = i == 3;
            QCOMPARE(rowObject(entity->toJson(), i).value(QStringLiteral("inherited")).toBool(), inherited);
            QCOMPARE(entity->nameCell(i).font().italic(), inherited);
            QVERIFY(entity->nameCell(i).font().weight() != QFont::Bold);
            QVERIFY(!entity->nameCell(i).isUnderlined());
        }

        // Key flags are not set on a view.
        entity->setAttributeKeyFlags(0, true, true);
        QVERIFY(!entity->isAttributePrimaryKey(0));
        QVERIFY(!entity->isAttributeUniqueKey(0));
    }

    void setAttributeKeyFlagsRestylesWithoutSignals()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}}));
        QSignalSpy structure(entity.get(), &EntityItem::structureChanged);
        QSignalSpy edited(entity.get(), &EntityItem::attributeEdited);
        entity->setAttributeKeyFlags(1, true, false);
        QVERIFY(entity->isAttributePrimaryKey(1));
        QVERIFY(entity->nameCell(1).isUnderlined());
        QCOMPARE(entity->nameCell(1).font().weight(), QFont::Bold);
        // There is no row 5; the call changes nothing and is expected to stay silent too.
        entity->setAttributeKeyFlags(5, true, false);
        QCOMPARE(structure.count(), 0);
        QCOMPARE(edited.count(), 0);
    }

    void colourFallBacks()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T")));
        const ThemeColors light = ThemeManager::lightColors();
        const ThemeColors dark = ThemeManager::darkColors();

        // A new entity: border black / light gray, the rest from the theme sets.
        DualThemeColorScheme scheme = entity->dualColorScheme();
        QCOMPARE(scheme.light.background, light.itemFill);
        QCOMPARE(scheme.light.header, light.itemHeader);
        QCOMPARE(scheme.light.border, QColor(Qt::black));
        QCOMPARE(scheme.light.text, light.text);
        QCOMPARE(scheme.dark.background, dark.itemFill);
        // The dark border of a new entity is a fixed light gray, not the theme's itemBorder that
        // an invalid border falls back to below.
        QCOMPARE(scheme.dark.border, QColor(Qt::lightGray));
        QCOMPARE(scheme.dark.text, dark.text);

        // Transparent background falls back; a transparent border is used as it is; an alpha-0 colour
        // other than transparent black is the entity's own.
        DualThemeColorScheme own;
        // The colours are background, header, border and text. QColor(255, 0, 0, 0) is as
        // invisible as Qt::transparent but not equal to it, so it counts as set.
        own.light = {QColor(255, 0, 0, 0), QColor(Qt::transparent), QColor(Qt::transparent), QColor(Qt::red)};
        // The border is a default-constructed QColor, which is invalid, while the other unset
        // colours are transparent. Only the invalid form makes a border fall back.
        own.dark = {QColor(Qt::transparent), QColor(Qt::blue), QColor(), QColor(Qt::transparent)};
        entity->setColorScheme(own);
        scheme = entity->dualColorScheme();
        QCOMPARE(scheme.light.background, QColor(255, 0, 0, 0));
        QCOMPARE(scheme.light.header, light.itemHeader);
        QCOMPARE(scheme.light.border, QColor(Qt::transparent));
        QCOMPARE(scheme.light.text, QColor(Qt::red));
        QCOMPARE(scheme.dark.background, dark.itemFill);
        QCOMPARE(scheme.dark.header, QColor(Qt::blue));
        QCOMPARE(scheme.dark.border, dark.itemBorder);
        QCOMPARE(scheme.dark.text, dark.text);
    }

    void textColourFollowsTheme()
    {
        std::unique_ptr<EntityItem> entity(makeEntity(QStringLiteral("T"), {{"id", "INT", true}}));
        DualThemeColorScheme scheme = entity->dualColorScheme();
        scheme.light.text = QColor(Qt::transparent);
        scheme.dark.text = QColor(Qt::yellow);
        entity->setColorScheme(scheme);
        {
            // The inner block ends the dark guard before the light one is created. No setter is
            // called after either guard, so the cells have to look up their colour from the
            // current theme on their own.
            ThemeGuard guard(ThemeKind::Dark);
            QCOMPARE(entity->titleCell().color(), QColor(Qt::yellow));
            QCOMPARE(entity->typeCell(0).color(), QColor(Qt::yellow));
        }
        ThemeGuard guard(ThemeKind::Light);
        // The light text was set to transparent, which means unset for text, so the theme's text
        // colour shows.
        QCOMPARE(entity->nameCell(0).color(), ThemeManager::lightColors().text);
    }

    void renderedInEachTheme_data()
    {
        QTest::addColumn<ThemeKind>("kind");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QString>("colourJson"); // the entity's own colours, read as a stored file has them
        QTest::newRow("light") << ThemeKind::Light << false << QColor(Qt::black) << QColor("#fafafa")
                               << QString();
        QTest::newRow("dark") << ThemeKind::Dark << false << QColor("#c0c0c0") << QColor("#262626")
                              << QString();
        QTest::newRow("light selected")
            << ThemeKind::Light << true << QColor("#0078d7") << QColor("#fafafa") << QString();
        QTest::newRow("dark selected")
            << ThemeKind::Dark << true << QColor("#50aaff") << QColor("#262626") << QString();
        QTest::newRow("own colours") << ThemeKind::Light << false << QColor("#ff0000") << QColor("#ffcc00")
                                     << "{\"fgLight\": \"#ff0000\", \"bgLight\": \"#ffcc00\"}";
        // Colours that do not parse paint like unset ones, not as black.
        QTest::newRow("unreadable light")
            << ThemeKind::Light << false << QColor(Qt::black) << QColor("#fafafa")
            << "{\"fgLight\": \"nonsense\", \"bgLight\": \"nonsense\"}";
        // The expected border is #d2d2d2 and not the #c0c0c0 of the plain dark row: reading an
        // unusable colour replaces the starting light gray with an unset one, and the theme border
        // is painted.
        QTest::newRow("unreadable dark") << ThemeKind::Dark << false << QColor("#d2d2d2") << QColor("#262626")
                                         << "{\"fgDark\": \"nonsense\", \"bgDark\": \"nonsense\"}";
    }

    void renderedInEachTheme()
    {
        QFETCH(ThemeKind, kind);
        QFETCH(bool, selected);
        QFETCH(QColor, border);
        QFETCH(QColor, fill);
        QFETCH(QString, colourJson);
        ThemeGuard guard(kind);

        QGraphicsScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {}, &scene);
        // An empty text does not parse and gives an empty object, so rows without own colours read
        // nothing but the attribute inserted next.
        QJsonObject json = QJsonDocument::fromJson(colourJson.toUtf8()).object();
        json.insert(QStringLiteral("attributes"),
                    QJsonArray{QJsonObject{{"name", "id"}, {"type", "INT"}, {"isPrimaryKey", true}}});
        entity->fromJson(json);
        // Selection overrides the entity's own border colour.
        entity->setSelected(selected);

        const QRectF box = entity->rect();
        // The image is 6 larger than the box and the rendered area extends 3 beyond it on each
        // side, so drawing is not scaled and a point of the box lies 3 pixels further right and
        // down in the image.
        QImage image(box.size().toSize() + QSize(6, 6), QImage::Format_ARGB32);
        // A new QImage has undefined content. Magenta occurs in none of the expected colours, so a
        // pixel that is still magenta was not painted.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), image.size()), box.adjusted(-3, -3, 3, 3));
        painter.end();

        // One row makes the box 63 high, so midY is 3 + 31 = 34. The last column inside the box is
        // right, hence the - 1.
        const int midY = 3 + int(box.height() / 2);
        const int right = 3 + int(box.width()) - 1;
        // Left and right border, the header separator at y 28, the header and body fill.
        QCOMPARE(image.pixelColor(3, midY), border);
        QCOMPARE(image.pixelColor(right, midY), border);
        QCOMPARE(image.pixelColor(right - 20, 3 + 28), border);
        // The header has the same fill as the body: with only bgLight set, both sample points must
        // be #ffcc00. Types end 10 from the right edge, so 4 from it no text is hit.
        QCOMPARE(image.pixelColor(right - 4, 3 + 8), fill);
        QCOMPARE(image.pixelColor(right - 4, 3 + 34), fill);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::magenta));
    }

    // The fall-back id is a number made from the item's address, so it is stable for one item and
    // differs between two that are alive together. It gives way as soon as an id is set.
    void idOfAnEntityWithoutId()
    {
        std::unique_ptr<EntityItem> a(makeEntity(QStringLiteral("A")));
        std::unique_ptr<EntityItem> b(makeEntity(QStringLiteral("B")));
        bool ok = false;
        a->id().toULongLong(&ok);
        QVERIFY(ok);
        QCOMPARE(a->id(), a->id());
        QVERIFY(a->id() != b->id());
        a->setId(QStringLiteral("fixed"));
        QCOMPARE(a->id(), QStringLiteral("fixed"));
    }

    void rowAccessorsAndCellLookup()
    {
        std::unique_ptr<EntityItem> a(makeEntity(QStringLiteral("A"), {{"id", "INT", true}, {"x", "TEXT"}}));
        std::unique_ptr<EntityItem> b(makeEntity(QStringLiteral("B"), {{"id", "INT", true}}));
        // focusCell returns the cell even though these items are in no scene, which lets the test
        // use it for lookup.
        QCOMPARE(a->attributeIndexOfCell(a->focusCell(CellRef::name(1))), 1);
        QCOMPARE(a->attributeIndexOfCell(a->focusCell(CellRef::type(1))), 1);
        // Cells are matched by identity: the cell of another entity gives -1 although it has the
        // same position and text as one of this entity. Null and the title cell give -1 too.
        QCOMPARE(a->attributeIndexOfCell(b->focusCell(CellRef::name(0))), -1);
        QCOMPARE(a->attributeIndexOfCell(nullptr), -1);
        QCOMPARE(a->attributeIndexOfCell(a->focusCell(CellRef::title())), -1);
        QVERIFY(!a->focusCell(CellRef::name(2)));
        // nameCell returns a reference, so a bad index still has to give a cell that can be asked;
        // it is invisible and has empty text. focusCell returns null instead.
        QVERIFY(!a->nameCell(2).isVisible());
        QCOMPARE(a->nameCell(-1).text(), QString());
        QCOMPARE(a->attributeName(2), QString());
        QCOMPARE(a->attributeType(-1), QString());
        QVERIFY(!a->isAttributePrimaryKey(7));
        QCOMPARE(a->attributeType(1), QStringLiteral("TEXT"));
    }

    void editFrameFollowsFocus()
    {
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}}, &scene);
        EntityItem* other = makeEntity(QStringLiteral("U"), {{"c", "INT"}}, &scene);
        // This comes before the first focusCell, since the whole test rests on cells gaining and
        // losing input focus.
        activate(scene);

        other->focusCell(CellRef::name(0));
        QCOMPARE(other->editedRow(), 0);
        QVERIFY(other->nameCell(0).showsEditFrame());

        entity->focusCell(CellRef::name(1));
        QCOMPARE(entity->editedRow(), 1);
        QVERIFY(entity->nameCell(1).showsEditFrame() && entity->typeCell(1).showsEditFrame());
        // At most one row of the scene shows the frame.
        QCOMPARE(other->editedRow(), -1);
        QVERIFY(!other->nameCell(0).showsEditFrame());

        // Focus moving within the row keeps the frame once the event loop has turned.
        entity->focusCell(CellRef::type(1));
        QCoreApplication::processEvents();
        QCOMPARE(entity->editedRow(), 1);
        QVERIFY(entity->nameCell(1).showsEditFrame());

        // Leaving both cells clears it after the event loop turns.
        scene.setFocusItem(nullptr);
        // Losing focus does not clear the row immediately. It is still 1 here and becomes -1 only
        // after processEvents, the same delay that lets focus pass from the name cell to the type
        // cell with the frame kept.
        QCOMPARE(entity->editedRow(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(entity->editedRow(), -1);
        QVERIFY(!entity->typeCell(1).showsEditFrame());

        // The title cell is no row: focusing it clears the frame at once.
        entity->focusCell(CellRef::name(0));
        QCOMPARE(entity->editedRow(), 0);
        entity->focusCell(CellRef::title());
        QCOMPARE(entity->editedRow(), -1);

        // Deselection clears it as well.
        entity->focusCell(CellRef::name(0));
        // The item is selected first because setSelected(false) on an unselected item is no change
        // and would trigger nothing.
        entity->setSelected(true);
        entity->setSelected(false);
        QCOMPARE(entity->editedRow(), -1);
    }
};

// As the class is declared in this .cpp file, its moc output is included below it and has to stay
// there.
TESSVAR_TEST(EntityLayoutTest)
#include "EntityLayoutTest.moc"
