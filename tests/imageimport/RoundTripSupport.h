/*
 * Makes diagrams whose content is known, turns them into scenes and pictures, and scores a
 * RecognitionResult against them. A KnownDiagram comes from knownDiagram or from a JSON fixture;
 * after loading and layout, entityRects records where each table stands, and measure uses those
 * rectangles to pair tables with recognised boxes. The table's index ties the steps together:
 * table i is the entity with id "t<i>" in the JSON, the scene and the rectangle map. Drawing goes
 * through the one ThemeManager instance, so the theme is state shared by all scenes.
 */
#pragma once

// Known diagrams drawn in the export's frame (light theme, white, no grid, no selection) as PNG and
// SVG, and the measures by which their picture import is judged.

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "diagram/scene/LayoutScene.h"
#include "diagram/style/ThemeManager.h"
#include "imageimport/RecognitionResult.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace roundtrip {

// In each column pair the name comes first and the type second. Column order matters, because
// measure compares columns by position.
struct Table {
    QString title;
    QList<QPair<QString, QString>> columns; // the first is the primary key
};

// Both numbers are indexes into KnownDiagram::tables. The parent becomes the "from" end of the
// edge and the child the "to" end.
struct Relationship {
    int parent;
    int child;
};

// The order of the tables must not change once the document is made, since relationships and
// entity ids both refer to tables by position.
struct KnownDiagram {
    QList<Table> tables;
    QList<Relationship> relationships;
};

// Realistic tables: each after the first refers to one earlier table by a key column named after it;
// the references form a tree of fan-out two.
inline KnownDiagram knownDiagram(int tableCount)
{
    // Both name lists are parallel and hold 30 entries, so tableCount may be at most 30; a new
    // title needs its singular at the same index.
    static const char* const titles[] = {
        "customers", "orders", "products", "categories", "suppliers", "employees", "departments", "payments",
        "invoices", "shipments", "warehouses", "inventory", "addresses", "reviews", "coupons", "carts",
        "stores", "regions", "countries", "cities", "brands", "tags", "returns", "refunds",
        "carriers", "promotions", "accounts", "vendors", "contracts", "projects"};
    static const char* const singular[] = {
        "customer", "order", "product", "category", "supplier", "employee", "department", "payment",
        "invoice", "shipment", "warehouse", "inventory", "address", "review", "coupon", "cart",
        "store", "region", "country", "city", "brand", "tag", "return", "refund",
        "carrier", "promotion", "account", "vendor", "contract", "project"};
    static const QPair<const char*, const char*> extras[] = {
        {"name", "varchar(80)"}, {"created_at", "timestamp"}, {"amount", "numeric(12,2)"},
        {"status", "varchar(20)"}, {"email", "varchar(120)"}, {"quantity", "integer"},
        {"description", "text"}, {"updated_at", "timestamp"}, {"is_active", "boolean"},
        {"price", "decimal"}, {"code", "char(8)"}, {"notes", "text"}};
    KnownDiagram diagram;
    for (int i = 0; i < tableCount; ++i) {
        Table table;
        table.title = QString::fromLatin1(titles[i]);
        table.columns.append({QStringLiteral("id"), QStringLiteral("uuid")});
        // Gives two to four extra columns, depending on the table's index, so that box heights
        // vary.
        for (int k = 0; k < 2 + i % 3; ++k) {
            // Picks repeatably from the 12 extras. For table 1 the indexes are 5, 0 and 7:
            // quantity, name and updated_at. As 7 and 12 share no factor, the picks within one
            // table differ; the check below keeps names unique should the list or the formula
            // change.
            const auto& extra = extras[(i * 5 + k * 7) % 12];
            if (!std::any_of(table.columns.begin(), table.columns.end(),
                             [&](const auto& c) { return c.first == QLatin1String(extra.first); }))
                table.columns.append({QString::fromLatin1(extra.first), QString::fromLatin1(extra.second)});
        }
        if (i > 0) {
            // Tables 1 and 2 refer to table 0, tables 3 and 4 to table 1, and so on; table 3 thus
            // gets the column "order_id". The key column must be appended last, because
            // diagramJson marks the last column of a child as its foreign key.
            const int parent = (i - 1) / 2;
            table.columns.append({QString::fromLatin1(singular[parent]) + QStringLiteral("_id"), QStringLiteral("uuid")});
            diagram.relationships.append({parent, i});
        }
        diagram.tables.append(table);
    }
    return diagram;
}

// Writes the document that ERScene::loadFromJson takes. Every entity is placed at (0, 0), so the
// scene has to be laid out after loading.
inline QJsonObject diagramJson(const KnownDiagram& diagram)
{
    QJsonArray entities;
    QJsonArray edges;
    for (int r = 0; r < diagram.relationships.size(); ++r) {
        const Relationship& rel = diagram.relationships.at(r);
        edges.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("edge%1").arg(r)},
                                  {QStringLiteral("from"), QStringLiteral("t%1").arg(rel.parent)},
                                  {QStringLiteral("to"), QStringLiteral("t%1").arg(rel.child)},
                                  {QStringLiteral("startCard"), 0},
                                  {QStringLiteral("endCard"), 1}});
    }
    for (int i = 0; i < diagram.tables.size(); ++i) {
        const Table& table = diagram.tables.at(i);
        QJsonArray rows;
        for (int c = 0; c < table.columns.size(); ++c) {
            QJsonObject row {{QStringLiteral("name"), table.columns.at(c).first},
                             {QStringLiteral("type"), table.columns.at(c).second},
                             {QStringLiteral("isPrimaryKey"), c == 0}};
            for (int r = 0; r < diagram.relationships.size(); ++r) {
                // Relies on the key column being last and on a child having one parent, as
                // knownDiagram arranges. With a second relationship for the same child, the later
                // fkEdgeId would replace the earlier one. The id must equal the one given to edge
                // r above.
                if (diagram.relationships.at(r).child == i && c == table.columns.size() - 1) {
                    row.insert(QStringLiteral("isForeignKey"), true);
                    row.insert(QStringLiteral("fkEdgeId"), QStringLiteral("edge%1").arg(r));
                }
            }
            rows.append(row);
        }
        entities.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("t%1").arg(i)},
                                     {QStringLiteral("title"), table.title},
                                     {QStringLiteral("x"), 0.0},
                                     {QStringLiteral("y"), 0.0},
                                     {QStringLiteral("attributes"), rows}});
    }
    return QJsonObject {{QStringLiteral("version"), QStringLiteral("1.0")},
                        {QStringLiteral("type"), QStringLiteral("er-diagram")},
                        {QStringLiteral("entities"), entities},
                        {QStringLiteral("edges"), edges}};
}

// Declared early because buildScene uses it ahead of its definition.
inline QHash<QString, QRectF> entityRects(ERScene& scene);

// A diagram JSON fixture and what it shows: entity i is table i, under the id "t<i>" in the scene.
// Relationships of a table to itself are left out, as no line between two boxes can show them.
inline QJsonObject knownDocument(QJsonObject document, KnownDiagram* diagram);

// Adds to the diagram, so pass an empty one. A file that cannot be opened, or that holds no valid
// JSON object, leaves it without tables; callers can test for that.
inline QJsonObject fixtureDocument(const QString& path, KnownDiagram* diagram)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return knownDocument(QJsonDocument::fromJson(file.readAll()).object(), diagram);
}

// A diagram document renumbered as `fixtureDocument` does, with what it shows in `diagram`.
inline QJsonObject knownDocument(QJsonObject document, KnownDiagram* diagram)
{
    // Maps each id of the incoming document to its new "t<i>". It has to be complete before the
    // edges are rewritten, which is why the entities are handled first.
    QHash<QString, QString> renamed;
    QJsonArray entities = document.value(QStringLiteral("entities")).toArray();
    for (int i = 0; i < entities.size(); ++i) {
        QJsonObject entity = entities.at(i).toObject();
        renamed.insert(entity.value(QStringLiteral("id")).toString(), QStringLiteral("t%1").arg(i));
        entity.insert(QStringLiteral("id"), QStringLiteral("t%1").arg(i));
        Table table;
        table.title = entity.value(QStringLiteral("title")).toString();
        // Rows are kept in document order, which is the order measure expects to find them in the
        // recognised box.
        for (const QJsonValue& row : entity.value(QStringLiteral("attributes")).toArray())
            table.columns.append({row[QStringLiteral("name")].toString(), row[QStringLiteral("type")].toString()});
        diagram->tables.append(table);
        // The entity is a copy, so the change reaches the array only by writing it back.
        entities[i] = entity;
    }
    QJsonArray edges = document.value(QStringLiteral("edges")).toArray();
    for (int e = 0; e < edges.size(); ++e) {
        QJsonObject edge = edges.at(e).toObject();
        // Both ends must name an entity of this document, since the table index is read back from
        // the new id: "t12" gives 12. Edge ids stay as they are, so references to them remain
        // valid.
        const QString from = renamed.value(edge.value(QStringLiteral("from")).toString());
        const QString to = renamed.value(edge.value(QStringLiteral("to")).toString());
        edge.insert(QStringLiteral("from"), from);
        edge.insert(QStringLiteral("to"), to);
        edges[e] = edge;
        // An edge from a table to itself is skipped only in the diagram; it stays in the returned
        // document.
        if (from != to)
            diagram->relationships.append({from.mid(1).toInt(), to.mid(1).toInt()});
    }
    document.insert(QStringLiteral("entities"), entities);
    document.insert(QStringLiteral("edges"), edges);
    return document;
}

// Pairs of entity items of the scene whose drawn outlines overlap.
inline int overlappingEntityPairs(ERScene& scene)
{
    // Uses the item's own rectangle instead of the bounding rectangle that entityRects takes, so
    // any margin in the latter does not count as overlap.
    QList<QRectF> rects;
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            rects.append(item->mapRectToScene(static_cast<EntityItem*>(item)->rect()));
    }
    int pairs = 0;
    for (int i = 0; i < rects.size(); ++i) {
        for (int j = i + 1; j < rects.size(); ++j) {
            // Boxes that merely touch have an intersection without width or height and are not
            // counted. Starting j at i + 1 counts each pair once.
            const QRectF inter = rects.at(i).intersected(rects.at(j));
            pairs += inter.width() > 0 && inter.height() > 0 ? 1 : 0;
        }
    }
    return pairs;
}

// Loads the diagram, lays it out and puts one group frame around a related pair of tables, the pair
// whose frame crosses the fewest other tables.
inline void buildScene(ERScene& scene, const KnownDiagram& diagram)
{
    scene.loadFromJson(diagramJson(diagram));
    autoLayoutScene(&scene);
    // Read only after the layout, as all entities are loaded at the same point.
    const QHash<QString, QRectF> rects = entityRects(scene);
    QRectF frame;
    int fewest = std::numeric_limits<int>::max();
    for (const Relationship& rel : diagram.relationships) {
        const QString a = QStringLiteral("t%1").arg(rel.parent);
        const QString b = QStringLiteral("t%1").arg(rel.child);
        // The frame leaves 30 units at the sides and the bottom and 50 at the top.
        const QRectF around = rects.value(a).united(rects.value(b)).adjusted(-30, -50, 30, 30);
        int crossed = 0;
        for (auto it = rects.cbegin(); it != rects.cend(); ++it)
            crossed += it.key() != a && it.key() != b && around.intersects(it.value()) ? 1 : 0;
        // The strict comparison keeps the first relationship on a tie. Without relationships the
        // frame stays empty, and the group is added with no size at the origin.
        if (crossed < fewest) {
            fewest = crossed;
            frame = around;
        }
    }
    auto* group = new GroupItem(QStringLiteral("Sales"), frame.size());
    // The scene takes ownership of the group, so it is not deleted here.
    scene.addItem(group);
    group->setPos(frame.topLeft());
    // A negative value puts the frame behind items at the default level of 0, so it does not cover
    // the tables.
    group->setZValue(-10);
}

// A snapshot in scene coordinates, keyed by entity id; it does not follow later moves, so take it
// after the layout and before measuring. The type check is what makes the static_cast valid.
inline QHash<QString, QRectF> entityRects(ERScene& scene)
{
    QHash<QString, QRectF> rects;
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            rects.insert(static_cast<EntityItem*>(item)->id(), item->sceneBoundingRect());
    }
    return rects;
}

// The export's frame around a drawing on the painter: light theme, no selection, white without grid;
// everything put back afterwards. `source` is the scene rectangle drawn.
template <typename Draw>
void inExportFrame(ERScene& scene, Draw draw)
{
    // Colours and kind are both saved, because restoreColors needs the two to bring back the theme
    // that was active before.
    ThemeManager& theme = ThemeManager::instance();
    const ThemeColors colors = theme.colors();
    const ThemeKind kind = theme.kind();
    theme.setTheme(ThemeKind::Light);
    // Holds its own list of the selected items, since clearing the selection empties the scene's;
    // the same list restores it afterwards.
    const QList<QGraphicsItem*> selected = scene.selectedItems();
    for (QGraphicsItem* item : selected)
        item->setSelected(false);
    const bool grid = scene.showGrid();
    const bool custom = scene.useCustomBackground();
    const QColor background = scene.customBackgroundColor();
    scene.setShowGrid(false);
    scene.setCustomBackgroundColor(Qt::white);
    scene.setUseCustomBackground(true);
    scene.update(scene.sceneRect());
    // Must finish its drawing before it returns, and return normally: the lines after it undo the
    // frame, so anything painted later would show the former theme, grid and selection.
    draw();
    scene.setShowGrid(grid);
    scene.setCustomBackgroundColor(background);
    scene.setUseCustomBackground(custom);
    scene.update(scene.sceneRect());
    for (QGraphicsItem* item : selected)
        item->setSelected(true);
    theme.restoreColors(colors, kind);
}

// The returned rectangle's top left is the scene point that lands on the picture's (0, 0); measure
// needs it to shift scene rectangles into the picture.
inline QRectF exportSource(ERScene& scene)
{
    const QRectF items = scene.itemsBoundingRect();
    // Written as a negated comparison so that a NaN size also takes the fallback. An empty scene
    // thus still gives a picture of 800 by 600.
    if (!(items.width() > 0) || !(items.height() > 0))
        return QRectF(0, 0, 800, 600);
    return items.adjusted(-80, -80, 80, 80);
}

// Hints belong to a painter and not to its device, so every new painter needs them set before it
// renders.
inline void setHints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

// The scene at 100 % as a picture: one scene unit per pixel.
inline QImage renderPng(ERScene& scene, QRectF* source)
{
    *source = exportSource(scene);
    // Only the image size is rounded to whole pixels. The target rectangle in render keeps the
    // exact source size, so the scale stays 1 and positions match the scene: a source 700.4 wide
    // gives 700 pixels, not a slightly shrunken drawing.
    QImage image(source->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it must be filled before anything is painted.
    image.fill(Qt::white);
    inExportFrame(scene, [&] {
        // The painter lives inside the lambda, so it has ended before the frame is undone and the
        // image is returned.
        QPainter painter(&image);
        setHints(painter);
        scene.render(&painter, QRectF(QPointF(0, 0), source->size()), *source, Qt::KeepAspectRatio);
    });
    return image;
}

// The canvas as the window shows it: the theme's colours on the scene and its entities, the background
// grid, the whole diagram in view at `zoom`. `rects` gets each entity's outline in the picture's pixels.
inline QImage screenshot(ERScene& scene, ThemeKind kind, double zoom, QHash<QString, QRectF>* rects)
{
    // Unlike inExportFrame, this does not bring back the former state: on return the theme is
    // Light and the grid is switched on.
    ThemeManager& theme = ThemeManager::instance();
    theme.setTheme(kind);
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            static_cast<EntityItem*>(item)->refreshColors();
    }
    scene.setShowGrid(true);
    ERView view(&scene);
    // Without scroll bars the viewport differs from the view only by its frame, which the size
    // calculation below depends on.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setZoom(zoom);
    const QRectF items = scene.itemsBoundingRect().adjusted(-40, -40, 40, 40);
    // The frame's width is added so that the viewport itself gets the zoomed size: items of 1000 x
    // 600 at zoom 0.5 need a viewport of 500 x 300.
    const QSize frame = view.size() - view.viewport()->size();
    view.resize((items.size() * zoom).toSize() + frame);
    view.show();
    view.centerOn(items.center());
    // Lets the pending show, resize and paint events run before the viewport is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type) {
            auto* entity = static_cast<EntityItem*>(item);
            // Has to happen while the view still has the zoom and position of the grab. The result
            // is already in viewport pixels, so it needs no further shift by a source rectangle.
            rects->insert(entity->id(), view.mapFromScene(item->sceneBoundingRect()).boundingRect());
        }
    }
    // Entities are refreshed after the switch as well, so that the scene does not keep the colours
    // of the screenshot's theme.
    theme.setTheme(ThemeKind::Light);
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == EntityItem::Type)
            static_cast<EntityItem*>(item)->refreshColors();
    }
    return shot;
}

// Raw counts from measure. Titles are judged against tables, columnNames and types against
// columns, found against relationships, oriented against found, and unmatchedLinks against links,
// which counts what was recognised and not what was drawn.
struct Shares {
    int tables = 0, titles = 0, columns = 0, columnNames = 0, types = 0;
    // Columns read under their own name whose type's digits differ from the drawn ones ("(166)" for "(160)").
    int misreadDigits = 0;
    int relationships = 0, found = 0, oriented = 0, links = 0, unmatchedLinks = 0;
    // Nothing to find counts as fully found, which also avoids dividing by zero. For an error
    // count such as unmatchedLinks the same rule gives 1.0 when there are no links, so the meaning
    // of the result depends on what is counted.
    double share(int part, int whole) const { return whole == 0 ? 1.0 : double(part) / whole; }
};

// Matches each table to the recognised box that overlaps its rectangle (in the picture's frame) most,
// then counts what was read back.
inline Shares measure(const KnownDiagram& diagram, const QHash<QString, QRectF>& rects, const QRectF& source,
                      const RecognitionResult& result)
{
    Shares shares;
    // Index of the recognised box for each table, or -1 while none fits.
    QList<int> boxOf(diagram.tables.size(), -1);
    for (int i = 0; i < diagram.tables.size(); ++i) {
        // Moves the table from scene to picture coordinates: with a source starting at (-80, -80),
        // a table at (0, 0) is looked for at (80, 80).
        const QRectF r = rects.value(QStringLiteral("t%1").arg(i)).translated(-source.topLeft());
        // A box must share more than half of the combined area to count. Two 200 x 100 rectangles
        // shifted sideways by 50 share 15000 of 25000, or 0.6, and match; shifted by 80 they reach
        // about 0.43 and do not. Above one half, tables that do not overlap cannot claim the same
        // box.
        double best = 0.5;
        for (int b = 0; b < result.boxes.size(); ++b) {
            const QRectF inter = r.intersected(result.boxes.at(b).box);
            const double iou = inter.width() * inter.height()
                               / (r.width() * r.height() + result.boxes.at(b).box.width() * result.boxes.at(b).box.height()
                                  - inter.width() * inter.height());
            if (iou > best) {
                best = iou;
                boxOf[i] = b;
            }
        }
    }
    for (int i = 0; i < diagram.tables.size(); ++i) {
        const Table& table = diagram.tables.at(i);
        ++shares.tables;
        // Counted before the check for a missing box, so a table that was not found lowers the
        // shares of titles and columns too.
        shares.columns += table.columns.size();
        if (boxOf.at(i) < 0) {
            // This variable only turns on printed details, here and below; the counts are the same
            // without it.
            if (qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_DETAILS")) {
                const QRectF r = rects.value(QStringLiteral("t%1").arg(i)).translated(-source.topLeft());
                qInfo("  %s -> no box at (%.0f, %.0f, %.0f x %.0f)", qPrintable(table.title), r.x(), r.y(),
                      r.width(), r.height());
            }
            continue;
        }
        const RecognizedBox& box = result.boxes.at(boxOf.at(i));
        shares.titles += box.title == table.title ? 1 : 0;
        if (qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_DETAILS")) {
            QStringList read;
            for (const RecognizedAttribute& a : box.attributes)
                read.append(a.name + QLatin1Char(':') + a.type);
            qInfo("  %s -> %s (%.0f, %.0f, %.0f x %.0f) [%s]", qPrintable(table.title), qPrintable(box.title),
                  box.box.x(), box.box.y(), box.box.width(), box.box.height(),
                  qPrintable(read.join(QLatin1String(", "))));
        }
        // Columns are compared by position, so one row missed in the middle also spoils those
        // after it. Rows that were not read stay in the total, and surplus rows in the box are
        // ignored.
        for (int c = 0; c < table.columns.size(); ++c) {
            if (c >= box.attributes.size())
                break;
            shares.columnNames += box.attributes.at(c).name == table.columns.at(c).first ? 1 : 0;
            // Types may differ in case, while titles and column names must match exactly.
            shares.types += box.attributes.at(c).type.compare(table.columns.at(c).second, Qt::CaseInsensitive) == 0 ? 1 : 0;
            // Keeps only the digits, in order: "numeric(12,2)" becomes "122". Wrong letters in a
            // type therefore do not count as misread digits.
            const auto digits = [](const QString& type) {
                QString kept;
                for (const QChar ch : type) {
                    if (ch.isDigit())
                        kept += ch;
                }
                return kept;
            };
            // The name must be right first, so that a shifted row is not mistaken for a misread
            // number.
            if (box.attributes.at(c).name == table.columns.at(c).first &&
                digits(box.attributes.at(c).type) != digits(table.columns.at(c).second))
                ++shares.misreadDigits;
        }
    }
    shares.relationships = diagram.relationships.size();
    shares.links = result.links.size();
    for (const RecognizedLink& link : result.links) {
        bool matched = false;
        for (const Relationship& rel : diagram.relationships) {
            const int p = boxOf.at(rel.parent);
            const int c = boxOf.at(rel.child);
            // Direction does not matter here; a link drawn from child to parent still joins the
            // right tables. Orientation is counted separately below.
            if ((link.from == p && link.to == c) || (link.from == c && link.to == p))
                matched = true;
        }
        shares.unmatchedLinks += matched ? 0 : 1;
        if (!matched && qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_DETAILS")) {
            const auto drawn = [&](int box) {
                // Looks up the table for a box in reverse; a box that no table claimed gives -1.
                const int table = int(boxOf.indexOf(box));
                return table < 0 ? QStringLiteral("(no table)") : diagram.tables.at(table).title;
            };
            qInfo("  invented link %s -- %s", qPrintable(drawn(link.from)), qPrintable(drawn(link.to)));
        }
    }
    if (qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_DETAILS")) {
        for (int b = 0; b < result.boxes.size(); ++b) {
            if (!boxOf.contains(b))
                qInfo("  extra box %s (%.0f, %.0f, %.0f x %.0f)", qPrintable(result.boxes.at(b).title), result.boxes.at(b).box.x(),
                      result.boxes.at(b).box.y(), result.boxes.at(b).box.width(), result.boxes.at(b).box.height());
        }
        for (const RecognizedLink& link : result.links)
            qInfo("  link %s -> %s", qPrintable(result.boxes.value(link.from).title), qPrintable(result.boxes.value(link.to).title));
    }
    for (const Relationship& rel : diagram.relationships) {
        const int p = boxOf.at(rel.parent);
        const int c = boxOf.at(rel.child);
        // A relationship with an unmatched table cannot be found, but it stays in the total and so
        // lowers the share.
        if (p < 0 || c < 0)
            continue;
        // The first link that joins the pair decides both found and oriented, and the break keeps
        // duplicate links from counting twice. Links are not used up, so two relationships between
        // the same tables can both be found through one link.
        for (const RecognizedLink& link : result.links) {
            if ((link.from == p && link.to == c) || (link.from == c && link.to == p)) {
                ++shares.found;
                shares.oriented += link.from == p ? 1 : 0;
                break;
            }
        }
        if (qEnvironmentVariableIsSet("TESSVAR_ROUNDTRIP_DETAILS") && p != c &&
            std::none_of(result.links.cbegin(), result.links.cend(), [&](const RecognizedLink& link) {
                return (link.from == p && link.to == c) || (link.from == c && link.to == p);
            }))
            qInfo("  missed link %s -- %s", qPrintable(diagram.tables.at(rel.parent).title),
                  qPrintable(diagram.tables.at(rel.child).title));
    }
    return shares;
}

} // namespace roundtrip
