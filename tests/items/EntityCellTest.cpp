/*
 * Checks that an EntityCell, which an entity paints itself, looks exactly like the
 * SingleLineTextItem laid over it for editing, and that this editor appears, moves and disappears
 * with the focus and its row. The painting test gives a cell and an editor the same values, draws
 * each into its own image and compares the pixels. The tests of a whole entity build one with
 * makeEntity, act on it and read back the rows, the painted cells and the editor. Where an editor
 * should be gone, settle() has to run before the check, because its deletion is deferred.
 */
#include "EntityTestSupport.h"
#include "TestRegistry.h"

#include "diagram/items/EntityCell.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace entity_test;

Q_DECLARE_METATYPE(CellRef)

namespace {

// One appearance, given to both the cell and the editor. The data rows fill it by position, so the
// order of the fields matters: {"SMALLINT", false, true, false, Qt::AlignRight} means italic and
// right-aligned, and what is left out keeps its default.
struct CellLook {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool highlighted = false;
    bool editFrame = false;
};

QImage blank()
{
    QImage image(420, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Counts unequal pixels with no tolerance. The loops run over the size of a, so b has to be at
// least as large.
int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

// Collects the editors among the direct children. Hidden ones are left out, so the result is what
// a user could see at that moment.
QList<SingleLineTextItem*> editorsOf(const EntityItem& entity)
{
    QList<SingleLineTextItem*> editors;
    const QList<QGraphicsItem*> children = entity.childItems();
    for (QGraphicsItem* child : children) {
        if (auto* editor = dynamic_cast<SingleLineTextItem*>(child); editor && editor->isVisible())
            editors.append(editor);
    }
    return editors;
}

// Runs the pending events and then the deferred deletions. The second call is needed because
// processEvents() does not by itself carry out a deleteLater() posted at this loop level; without
// it a QPointer to a dismissed editor could still be set.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

Q_DECLARE_METATYPE(CellLook)

// The texts an entity paints itself: the same pixels and paths as the one-line editor that lies over a
// cell while it has the focus, the cell under a point, and the editor's coming and going.
class EntityCellTest : public QObject {
    Q_OBJECT

private slots:
    // Crosses 12 looks with screen or export painting and with two offsets, which gives 12 x 2 x 2
    // = 48 rows.
    void paintsAsTheEditor_data()
    {
        QTest::addColumn<CellLook>("look");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<QPointF>("offset");
        const QList<QPair<const char*, CellLook>> looks{
            {"plain", {QStringLiteral("customer_id")}},
            {"bold underlined key", {QStringLiteral("id   "), true, false, true}},
            {"italic foreign key", {QStringLiteral("order_id"), false, true}},
            {"bold italic", {QStringLiteral("parent_ref"), true, true}},
            {"right-aligned type", {QStringLiteral("NUMERIC(10, 2)"), false, false, false, Qt::AlignRight}},
            // A slanted last glyph reaches past the advance: the editor moves the text by that overhang.
            {"right-aligned italic type", {QStringLiteral("SMALLINT"), false, true, false, Qt::AlignRight}},
            {"right-aligned bold italic type, trailing space",
             {QStringLiteral("INT "), true, true, false, Qt::AlignRight}},
            {"centred italic title", {QStringLiteral("ACCOUNT"), true, true, false, Qt::AlignHCenter}},
            {"highlighted row", {QStringLiteral("x_id"), false, true, false, Qt::AlignLeft, true}},
            {"edited row", {QStringLiteral("amount"), false, false, false, Qt::AlignLeft, false, true}},
            {"placeholder", {QString()}},
            {"other scripts", {QStringLiteral("名前_ünï")}},
        };
        for (const auto& look : looks) {
            for (bool onScreen : {true, false}) {
                // The second offset is fractional, so rounding to whole pixels on one side only
                // would show up. The x value alone is enough to keep the row names apart.
                for (const QPointF& offset : {QPointF(10, 6), QPointF(10.37, 5.71)}) {
                    QTest::addRow("%s, %s, at %g", look.first, onScreen ? "screen" : "export", offset.x())
                        << look.second << onScreen << offset;
                }
            }
        }
    }

    // A new property that affects painting has to be set on both the cell and the editor here, or
    // the two images no longer show the same thing.
    void paintsAsTheEditor()
    {
        QFETCH(CellLook, look);
        QFETCH(bool, onScreen);
        QFETCH(QPointF, offset);
        // Held in a named variable so that it lasts until the end of the test: the selection
        // colour is read from ThemeManager only when the cell is painted.
        const ThemeGuard theme(ThemeKind::Light);
        QFont font(QStringLiteral("JetBrains Mono"), 10);
        font.setWeight(look.bold ? QFont::Bold : QFont::Normal);
        font.setItalic(look.italic);
        const QColor color(0x20, 0x30, 0x40);

        EntityCell cell;
        cell.setFont(font);
        cell.setText(look.text);
        cell.setColor(color);
        cell.setPlaceholder(QStringLiteral("column_name"));
        cell.setUnderlined(look.underlined);
        // Measured before it is aligned, as a cell may be: the alignment still reaches the shaped line.
        cell.boundingRect();
        cell.setAlignment(look.alignment);
        cell.setHighlighted(look.highlighted);
        cell.setShowsEditFrame(look.editFrame);
        // The cell carries its own position and is painted without moving the painter; the editor
        // stays at the origin and the painter is translated by the same offset instead.
        cell.setPos(offset);

        SingleLineTextItem editor;
        editor.setPlainText(look.text);
        editor.setFont(font);
        editor.setDefaultTextColor(color);
        editor.placeholderText = QStringLiteral("column_name");
        editor.setUnderlined(look.underlined);
        editor.setAlignment(look.alignment);
        editor.highlighted = look.highlighted;
        editor.showEditFrame = look.editFrame;
        // The cell already has a position and the editor has none, so equal rectangles also show
        // that a cell's bounding rectangle leaves the position out.
        QCOMPARE(cell.boundingRect(), editor.boundingRect());

        QImage painted = blank();
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::Antialiasing);
            cell.paint(&painter, onScreen, ThemeManager::instance().colors().edgeSelection);
        }
        QImage reference = blank();
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(offset);
            QStyleOptionGraphicsItem option;
            option.exposedRect = editor.boundingRect();
            QWidget widget;
            // The editor is told screen from export by the widget: a null pointer corresponds to
            // onScreen being false in the cell's paint call.
            editor.paint(&painter, &option, onScreen ? &widget : nullptr);
        }
        QCOMPARE(differingPixels(painted, reference), 0);
        // Something was drawn at all.
        QVERIFY(differingPixels(painted, blank()) > 0);
    }

    // Copies a cell that has already been measured, then changes the source. The copy has to keep
    // its own text and measurements and not follow the source.
    void aCopyKeepsTheValues()
    {
        EntityCell cell;
        cell.setFont(QFont(QStringLiteral("JetBrains Mono"), 10));
        cell.setText(QStringLiteral("customer_id"));
        cell.setUnderlined(true);
        cell.setKey(7);
        const QRectF bounds = cell.boundingRect();
        const EntityCell copy(cell);
        QCOMPARE(copy.text(), cell.text());
        QCOMPARE(copy.boundingRect(), bounds);
        QCOMPARE(copy.key(), quint64(7));
        QVERIFY(copy.isUnderlined());
        cell.setText(QStringLiteral("id"));
        QVERIFY(cell.naturalWidth() < copy.naturalWidth());
        QVERIFY(cell.boundingRect().width() < bounds.width());
    }

    // The last character of a name or type in "where" is its row, so only rows 0 to 9 can be
    // written. Where nothing is found, "expected" is filled in but not compared.
    void cellAt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("found");
        QTest::addColumn<CellRef>("expected");
        QTest::newRow("title") << "title" << true << CellRef::title();
        QTest::newRow("first name") << "name 0" << true << CellRef::name(0);
        QTest::newRow("second type") << "type 1" << true << CellRef::type(1);
        QTest::newRow("hidden row") << "name 2" << false << CellRef();
        QTest::newRow("frame corner") << "corner" << false << CellRef();
        QTest::newRow("outside") << "outside" << false << CellRef();
    }

    void cellAt()
    {
        QFETCH(QString, where);
        QFETCH(bool, found);
        QFETCH(CellRef, expected);
        // Row 0 is a primary key, row 1 a foreign key and row 2 neither, so the perspective set
        // below hides row 2. Its cell still has a position, and probing there has to find nothing.
        std::unique_ptr<EntityItem> entity(makeEntity(
            QStringLiteral("orders"),
            {{"id", "INT", true}, {"customer_id", "BIGINT", false, false, true}, {"note", "TEXT"}}));
        setPerspective(*entity, QStringLiteral("name-primary-foreign"));
        QVERIFY(!entity->nameCell(2).isVisible());
        // "type 1" ends in the digit 1, so the point is the centre of typeCell(1). Names are
        // probed a little way in from the cell's position, and the corner point lies just inside
        // the frame.
        QPointF point;
        if (where == QLatin1String("corner"))
            point = entity->rect().bottomRight() - QPointF(1, 1);
        else if (where == QLatin1String("outside"))
            point = entity->rect().topLeft() - QPointF(20, 20);
        else if (where == QLatin1String("title"))
            point = entity->titleCell().rect().center();
        else if (where.startsWith(QLatin1String("name")))
            point = entity->nameCell(where.back().digitValue()).pos() + QPointF(3, 5);
        else
            point = entity->typeCell(where.back().digitValue()).rect().center();
        const std::optional<CellRef> at = entity->cellAt(point);
        QCOMPARE(at.has_value(), found);
        if (found)
            QVERIFY(*at == expected);
    }

    void oneEditorComesAndGoes()
    {
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}, &scene);
        activate(scene);
        QVERIFY(editorsOf(*entity).isEmpty());

        // A QPointer turns null when its object is destroyed, which is how the later checks can
        // tell that an editor is really gone and not merely hidden.
        const QPointer<SingleLineTextItem> focused = entity->focusCell(CellRef::name(1));
        QVERIFY(focused);
        QCOMPARE(scene.focusItem(), static_cast<QGraphicsItem*>(focused.data()));
        QVERIFY(!focused->isEditing());
        QVERIFY(entity->editorCell() == CellRef::name(1));
        QCOMPARE(editorsOf(*entity).size(), 1);

        // Editing another cell moves the one editor there.
        const QPointer<SingleLineTextItem> editor = entity->beginEditingCell(CellRef::type(1));
        settle();
        QVERIFY(!focused);
        QVERIFY(editor && editor->isEditing());
        QCOMPARE(editorsOf(*entity), QList<SingleLineTextItem*>{editor.data()});
        QCOMPARE(entity->editedRow(), 1);

        // The typed text reaches the row and the painted cell when the focus leaves; the editor goes.
        editor->setPlainText(QStringLiteral("DATE"));
        // Taking the focus away is what commits here; the test does not call the editing handler
        // itself. The editor may be looked for only after settle().
        scene.setFocusItem(nullptr);
        settle();
        QCOMPARE(entity->attributeType(1), QStringLiteral("DATE"));
        QCOMPARE(entity->typeCell(1).text(), QStringLiteral("DATE"));
        QVERIFY(!editor);
        QVERIFY(!entity->cellEditor());
        QVERIFY(editorsOf(*entity).isEmpty());
        QCOMPARE(entity->editedRow(), -1);

        // The title the same way.
        entity->beginEditingCell(CellRef::title())->setPlainText(QStringLiteral("Customers"));
        scene.setFocusItem(nullptr);
        settle();
        QCOMPARE(entity->title(), QStringLiteral("Customers"));
        QCOMPARE(entity->titleCell().text(), QStringLiteral("Customers"));
        QVERIFY(!entity->cellEditor());
    }

    // Of the rows a, b, c, the last is edited at index 2. Removing a shifts it to 1, and moving it
    // from 1 to 0 puts it first; the editor's cell reference and position have to follow both
    // times.
    void editorFollowsItsRow()
    {
        ERScene scene;
        EntityItem* entity =
            makeEntity(QStringLiteral("T"), {{"a", "INT"}, {"b", "INT"}, {"c", "INT"}}, &scene);
        activate(scene);
        const QPointer<SingleLineTextItem> editor = entity->beginEditingCell(CellRef::name(2));
        entity->removeAttributeAt(0);
        QVERIFY(entity->editorCell() == CellRef::name(1));
        QCOMPARE(editor->pos(), entity->nameCell(1).pos());
        entity->moveAttribute(1, 0);
        QVERIFY(entity->editorCell() == CellRef::name(0));
        QCOMPARE(editor->pos(), entity->nameCell(0).pos());
        // The model renames the row under a focused, not editing, editor: it shows the new name.
        scene.setFocusItem(nullptr);
        const QPointer<SingleLineTextItem> focused = entity->focusCell(CellRef::name(1));
        entity->renameAttribute(1, QStringLiteral("renamed"));
        QCOMPARE(focused->toPlainText(), QStringLiteral("renamed"));
        // Its row goes: the editor goes with it.
        entity->removeAttributeAt(1);
        settle();
        QVERIFY(!focused);
        QVERIFY(!entity->cellEditor());
    }

    void pressesOnCells()
    {
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"id", "INT", true}, {"x", "TEXT"}}, &scene);
        // Off the origin, so that scene and item coordinates differ and a mix-up of the two would
        // miss the cell.
        entity->setPos(40, 30);
        activate(scene);
        EdgeItem::setBatchedUpdates(false);

        // A press on a row's cell focuses it and frames the row; the box is neither selected nor moved.
        const QPointF onName = cellScenePos(*entity, CellRef::name(1)) + QPointF(3, 5);
        sendMouse(scene, entity, QEvent::GraphicsSceneMousePress, onName, Qt::LeftButton, Qt::LeftButton);
        // As in Qt's own events, a move has no causing button but Left still held, and a release
        // names Left as the cause with nothing held any more.
        sendMouse(scene, entity, QEvent::GraphicsSceneMouseMove, onName + QPointF(0, 3), Qt::NoButton,
                  Qt::LeftButton);
        sendMouse(scene, entity, QEvent::GraphicsSceneMouseRelease, onName + QPointF(0, 3), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(entity->editedRow(), 1);
        QVERIFY(entity->cellEditor() && entity->editorCell() == CellRef::name(1));
        QVERIFY(!entity->cellEditor()->isEditing());
        QVERIFY(!entity->isSelected());
        QCOMPARE(entity->pos(), QPointF(40, 30));

        // A double click on a cell edits it.
        const QPointF onType = entity->mapToScene(entity->typeCell(0).rect().center());
        sendMouse(scene, entity, QEvent::GraphicsSceneMouseDoubleClick, onType, Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(isEditing(*entity, CellRef::type(0)));

        // A press beside the texts selects the box.
        scene.setFocusItem(nullptr);
        settle();
        const QPointF beside = entity->mapToScene(entity->rect().bottomLeft() + QPointF(3, -3));
        QVERIFY(!entity->cellAt(entity->mapFromScene(beside)));
        sendMouse(scene, entity, QEvent::GraphicsSceneMousePress, beside, Qt::LeftButton, Qt::LeftButton);
        sendMouse(scene, entity, QEvent::GraphicsSceneMouseRelease, beside, Qt::LeftButton, Qt::NoButton);
        QVERIFY(entity->isSelected());
    }

    void exportsLeaveHighlightsOut()
    {
        ERScene scene;
        EntityItem* entity = makeEntity(QStringLiteral("T"), {{"id", "INT", true}}, &scene);
        // Taken once, so that all renders have the same size and can be compared pixel by pixel,
        // although connecting adds a row to the entity.
        const QRectF source = entity->sceneBoundingRect();
        auto render = [&scene, &source]() {
            QImage image(source.size().toSize(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
            return image;
        };
        const QImage plain = render();
        // Row highlights are the selected relationship's; an export hides them for the duration.
        auto* parent = makeEntity(QStringLiteral("P"), {{"k", "INT", true}}, &scene);
        parent->setPos(400, 0);
        // The connection gives the entity a foreign-key row after id; that is the row at index 1
        // whose cell is highlighted below.
        EdgeItem* edge = connectEntities(scene, parent, entity);
        entity->highlightFkRows(edge, true);
        QVERIFY(entity->nameCell(1).isHighlighted());
        const QImage lit = render();
        // Changes what is drawn but must not drop the highlight itself: after it is shown again
        // the cell still reports being highlighted.
        entity->setRowHighlightsShown(false);
        const QImage hidden = render();
        entity->setRowHighlightsShown(true);
        QVERIFY(differingPixels(lit, hidden) > 0);
        QVERIFY(entity->nameCell(1).isHighlighted());
        Q_UNUSED(plain);
    }
};

TESSVAR_TEST(EntityCellTest)
#include "EntityCellTest.moc"
