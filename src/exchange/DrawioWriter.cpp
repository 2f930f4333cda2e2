// Diagram JSON to an uncompressed draw.io file of ER tables and entity-relation edges.
#include "exchange/DrawioWriter.h"

#include "model/FileWrite.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QXmlStreamWriter>

#include <climits>
#include <cmath>

namespace {

// Fixed notation with one decimal, so 200 gives "200.0" and a large coordinate never turns into
// exponent form; the decimal sign is a point in every locale.
QString number(double value)
{
    return QString::number(value, 'f', 1);
}

// Table, key, name and edge styles say html=1: draw.io reads their values as HTML.
QString htmlEscaped(const QString& text)
{
    // The XML writer escapes once more on output, so "a & b" stands in the file as "a &amp;amp;
    // b". Both layers are needed: XML reading removes one and the HTML label the other.
    return text.toHtmlEscaped();
}

// A flag counts only as a JSON boolean; the number 1 or the string "true" reads as false.
bool isTrue(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}

// "startCard" and "endCard": whole numbers 0 to 3, anything else Many.
int cardinalityValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return 1;
    const double number = value.toDouble();
    // The range test is negated so that a NaN, which fails both comparisons, also ends as 1. A
    // value of 2.5 passes the range but differs from its floor 2, so it gives 1 too.
    if (!(number >= 0.0 && number <= 3.0) || number != std::floor(number))
        return 1;
    return int(number);
}

// Rounds up so that the page still covers the last fraction, 850.2 giving 851. The cap comes
// before the cast because converting a double outside the range of int is undefined.
int clampedPageSize(double size)
{
    const double whole = std::ceil(size);
    return whole >= double(INT_MAX) ? INT_MAX : int(whole);
}

// A written row as the edges need it: the cell to attach to and the trimmed name to match against.
struct RowRef {
    QString cellId;
    QString name;
};

// A row that names its edge through "fkEdgeId". The entity is kept with it so that writeEdge can
// tell which end of the edge the row belongs to.
struct EdgeRowRef {
    QString cellId;
    QString entityId;
};

// The working tables of one conversion.
struct WriterState {
    // Cell ids already given out in this document, shared by tables, rows, row parts and edges,
    // since ids must be unique across all of them.
    QSet<QString> used;
    QHash<QString, QPair<QString, QString>> tables; // entity id -> (table cell id, label)
    // Keyed by entity id, like `foreignKeys` below, whose lists keep the order of the rows;
    // `edgeRows` is keyed by edge id instead.
    QHash<QString, RowRef> firstPrimaryKey;
    QHash<QString, QList<RowRef>> foreignKeys;
    QHash<QString, EdgeRowRef> edgeRows;
};

// Writes one entity as a table cell with its rows and records in `state` what writeEdge later
// looks up. An entity without an id is skipped and gets no entry in `tables`, so edges cannot
// reach it.
void writeTable(QXmlStreamWriter& writer, WriterState& state, const QJsonObject& entity)
{
    const QString entityId = entity.value(QStringLiteral("id")).toString();
    if (entityId.isEmpty())
        return;
    QString label = entity.value(QStringLiteral("title")).toString().trimmed();
    if (label.isEmpty())
        label = entityId;
    const bool isView = entity.value(QStringLiteral("kind")).toString() == QLatin1String("entity-view");
    QList<QJsonObject> rows;
    // Rows whose name is blank are dropped before anything is counted, so the height, the row
    // positions and the last-row border depend on the kept rows alone.
    for (const QJsonValue& value : entity.value(QStringLiteral("attributes")).toArray()) {
        const QJsonObject row = value.toObject();
        if (!row.value(QStringLiteral("name")).toString().trimmed().isEmpty())
            rows.append(row);
    }
    const double x = entity.value(QStringLiteral("x")).toDouble();
    const double y = entity.value(QStringLiteral("y")).toDouble();
    const double width = drawioTableWidth(entity);
    // A header of 30 plus 30 for each row: three rows give 120. A table without rows counts as one
    // row and gets 60, which leaves room for the blank row written below.
    const double height = double(std::max<qsizetype>(1, rows.size())) * 30.0 + 30.0;
    const QString tableId = uniqueCellId(entityId, state.used);
    // The key is the entity id as the JSON has it, because edges refer to that; the cell id may
    // differ after uniqueCellId has replaced characters or added a suffix.
    state.tables.insert(entityId, qMakePair(tableId, label));
    const DrawioColors colors = entityDrawioColors(entity, isView);
    writeDrawioTableCell(writer, tableId, QStringLiteral("1"), label, drawioTableStyle(isView, colors), x, y, width,
                         height);
    // A table without named rows still gets one blank row, with index 0 of 1 so that it carries
    // the bottom border.
    if (rows.isEmpty()) {
        writeDrawioRow(writer, state.used, tableId, 0, 1, 30.0, width, QString(), QString(), false, false, false,
                       colors);
        return;
    }
    const int rowCount = int(rows.size());
    for (int i = 0; i < rowCount; ++i) {
        const QJsonObject& row = rows.at(i);
        const bool isPrimaryKey = isTrue(row.value(QStringLiteral("isPrimaryKey")));
        const bool isForeignKey = isTrue(row.value(QStringLiteral("isForeignKey")));
        const bool isUniqueKey = isTrue(row.value(QStringLiteral("isUniqueKey")));
        const QString name = row.value(QStringLiteral("name")).toString().trimmed();
        const QString type = row.value(QStringLiteral("type")).toString().trimmed();
        // Row positions are relative to the table and start below the header: row 0 lies at 30,
        // row 2 at 90.
        const QString rowId = writeDrawioRow(writer, state.used, tableId, i, rowCount, 30.0 + 30.0 * i, width, name,
                                             type, isPrimaryKey, isForeignKey, isUniqueKey, colors);
        // With a composite key the first key row stands for the table, and edges that leave the
        // table start there.
        if (isPrimaryKey && !state.firstPrimaryKey.contains(entityId))
            state.firstPrimaryKey.insert(entityId, { rowId, name });
        if (isForeignKey)
            state.foreignKeys[entityId].append({ rowId, name });
        const QString fkEdgeId = row.value(QStringLiteral("fkEdgeId")).toString();
        // When several rows name the same edge, the first one written keeps it.
        if (!fkEdgeId.isEmpty() && !state.edgeRows.contains(fkEdgeId))
            state.edgeRows.insert(fkEdgeId, { rowId, entityId });
    }
}

// Writes one edge between the most specific cells known. The source starts as the first
// primary-key row, or the table if it has none; the target is the row that names the edge, else a
// foreign-key row matched by name, else the table. Needs the entries that writeTable leaves in
// `state`.
void writeEdge(QXmlStreamWriter& writer, WriterState& state, const QJsonObject& edge)
{
    if (edge.value(QStringLiteral("kind")).toString() == QLatin1String("entity-view-edge"))
        return;
    const QString from = edge.value(QStringLiteral("from")).toString();
    const QString to = edge.value(QStringLiteral("to")).toString();
    const auto fromTable = state.tables.constFind(from);
    const auto toTable = state.tables.constFind(to);
    // Both ends must be written tables, otherwise the edge would point at a cell that does not
    // exist in the file.
    if (fromTable == state.tables.constEnd() || toTable == state.tables.constEnd())
        return;
    QString source = fromTable->first;
    QString target = toTable->first;
    const auto primaryKey = state.firstPrimaryKey.constFind(from);
    if (primaryKey != state.firstPrimaryKey.constEnd())
        source = primaryKey->cellId;
    const QString id = edge.value(QStringLiteral("id")).toString();
    const auto edgeRow = id.isEmpty() ? state.edgeRows.constEnd() : state.edgeRows.constFind(id);
    if (edgeRow != state.edgeRows.constEnd()) {
        // The "to" side is tested first. For a table that refers to itself both tests would hold,
        // and this order puts the foreign-key row at the target while the source stays on the
        // primary key. A row on the "from" side replaces the primary key as source, and the target
        // stays the whole table.
        if (edgeRow->entityId == to)
            target = edgeRow->cellId;
        else if (edgeRow->entityId == from)
            source = edgeRow->cellId;
    } else {
        // No row names this edge, so the target is guessed from names without regard to case. From
        // a table "Customer" with key "code", a foreign-key row "code", "customer_id",
        // "customerid" or "customer_ref" matches; the first such row in table order wins, and
        // without one the target stays the table.
        const QString label = fromTable->second.toLower();
        const QString key = primaryKey != state.firstPrimaryKey.constEnd() ? primaryKey->name.toLower() : QString();
        for (const RowRef& row : state.foreignKeys.value(to)) {
            const QString name = row.name.toLower();
            const bool matches = (!key.isEmpty() && name == key)
                || (!label.isEmpty()
                    && (name == label + QLatin1String("_id") || name == label + QLatin1String("id")
                        || name.startsWith(label + QLatin1Char('_'))));
            if (matches) {
                target = row.cellId;
                break;
            }
        }
    }
    // "startCard" belongs to the "from" end and "endCard" to the "to" end. A start of 0 and a
    // missing end give ERmandOne and ERoneToMany.
    const QString style = QStringLiteral("edgeStyle=entityRelationEdgeStyle;html=1;rounded=0;startArrow=%1;"
                                         "endArrow=%2;startFill=0;endFill=0;jumpStyle=none;")
                              .arg(cardinalityToDrawioArrow(cardinalityValue(edge.value(QStringLiteral("startCard")))),
                                   cardinalityToDrawioArrow(cardinalityValue(edge.value(QStringLiteral("endCard")))));
    // An edge without an id is named after its ends, such as "users_r0_orders_r1"; a second edge
    // between the same cells gets "_2" appended.
    const QString cellId = uniqueCellId(id.isEmpty() ? source + QLatin1Char('_') + target : id, state.used);
    writer.writeStartElement(QStringLiteral("mxCell"));
    writer.writeAttribute(QStringLiteral("id"), cellId);
    writer.writeAttribute(QStringLiteral("value"), htmlEscaped(edge.value(QStringLiteral("label")).toString()));
    writer.writeAttribute(QStringLiteral("style"), style);
    writer.writeAttribute(QStringLiteral("edge"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("parent"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("source"), source);
    writer.writeAttribute(QStringLiteral("target"), target);
    // The attributes that follow go to this empty element, which closes itself; the
    // writeEndElement after them closes the mxCell.
    writer.writeEmptyElement(QStringLiteral("mxGeometry"));
    writer.writeAttribute(QStringLiteral("relative"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("as"), QStringLiteral("geometry"));
    writer.writeEndElement();
}

} // namespace

// Turns any text into a cell id that is not yet in `used`, and records it there. "2 orders"
// becomes "2_orders", then "n2_orders", and "n2_orders_2" if that is taken. Callers must use the
// returned id in references, since it can differ from `base`.
QString uniqueCellId(const QString& base, QSet<QString>& used)
{
    QString id;
    id.reserve(base.size() + 1);
    for (const QChar c : base) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                || u == '-';
            id += keep ? c : QLatin1Char('_');
        } else {
            // Letters and digits of other scripts stay. The loop sees UTF-16 units, so a character
            // outside the basic plane, such as an emoji, becomes two underscores.
            id += c.isLetterOrNumber() ? c : QLatin1Char('_');
        }
    }
    // An empty base ends as "n", so the id is never empty. The category test also catches decimal
    // digits of other scripts.
    if (id.isEmpty() || id.at(0).category() == QChar::Number_DecimalDigit || id.at(0) == QLatin1Char('-'))
        id.prepend(QLatin1Char('n'));
    QString candidate = id;
    // Each candidate is checked against all ids, not just those from the same base: if "a" and
    // "a_2" are both taken, the next is "a_3".
    for (int suffix = 2; used.contains(candidate); ++suffix)
        candidate = id + QLatin1Char('_') + QString::number(suffix);
    used.insert(candidate);
    return candidate;
}

// Estimates the width from character counts, without font metrics. Both writeTable and the
// page-size pass call it, so the page is computed from the same width the table gets.
double drawioTableWidth(const QJsonObject& entity)
{
    double width = 200.0;
    width = std::max(width, double(entity.value(QStringLiteral("title")).toString().size()) * 8.0 + 40.0);
    for (const QJsonValue& value : entity.value(QStringLiteral("attributes")).toArray()) {
        const QJsonObject row = value.toObject();
        const qsizetype nameLength = row.value(QStringLiteral("name")).toString().size();
        const qsizetype typeLength = row.value(QStringLiteral("type")).toString().size();
        // A name of 10 and a type of 11 characters give 21 * 7.5 + 72 = 229.5, and 245.5 with the
        // extra for a typed row, whose text also holds " : ".
        double rowWidth = double(nameLength + typeLength) * 7.5 + 72.0;
        if (typeLength > 0)
            rowWidth += 16.0;
        width = std::max(width, rowWidth);
    }
    return width;
}

// Accepts what QColor parses and returns "#rrggbb", so a style never receives the raw text. "red"
// gives "#ff0000"; partial transparency is dropped, while a fully transparent or unreadable color
// gives an empty string, which callers take as unset.
QString normalizeDrawioColor(const QString& text)
{
    const QColor color = QColor::fromString(text);
    if (!color.isValid() || color.alpha() == 0)
        return QString();
    return color.name(QColor::HexRgb);
}

// The light color comes first, then the dark one, then the fallback. A light color that is present
// but unusable does not end the search.
QString drawioColorValue(const QJsonObject& entity, const QString& lightKey, const QString& darkKey,
                         const QString& fallback)
{
    if (entity.contains(lightKey)) {
        const QString light = normalizeDrawioColor(entity.value(lightKey).toString());
        if (!light.isEmpty())
            return light;
    }
    if (entity.contains(darkKey)) {
        const QString dark = normalizeDrawioColor(entity.value(darkKey).toString());
        if (!dark.isEmpty())
            return dark;
    }
    return fallback;
}

// Views and tables differ in their default header and border colors; the body and font defaults
// are shared.
DrawioColors entityDrawioColors(const QJsonObject& entity, bool isView)
{
    DrawioColors colors;
    colors.fill = drawioColorValue(entity, QStringLiteral("hdrLight"), QStringLiteral("hdrDark"),
                                   isView ? QStringLiteral("#d5e8d4") : QStringLiteral("#dae8fc"));
    colors.swimlaneFill
        = drawioColorValue(entity, QStringLiteral("bgLight"), QStringLiteral("bgDark"), QStringLiteral("#ffffff"));
    colors.stroke = drawioColorValue(entity, QStringLiteral("fgLight"), QStringLiteral("fgDark"),
                                     isView ? QStringLiteral("#82b366") : QStringLiteral("#6c8ebf"));
    colors.font
        = drawioColorValue(entity, QStringLiteral("txtLight"), QStringLiteral("txtDark"), QStringLiteral("#000000"));
    return colors;
}

// The startSize of 30 must agree with the header height that writeTable uses for the table height
// and the row positions. The vortaKind entry records in the file whether the entity was a view.
QString drawioTableStyle(bool isView, const DrawioColors& colors)
{
    return QStringLiteral("shape=table;startSize=30;container=1;collapsible=0;childLayout=tableLayout;fixedRows=1;"
                          "rowLines=1;fontStyle=1;align=center;resizeLast=1;html=1;whiteSpace=wrap;fillColor=%1;"
                          "swimlaneFillColor=%2;strokeColor=%3;fontColor=%4;vortaKind=%5;")
        .arg(colors.fill, colors.swimlaneFill, colors.stroke, colors.font,
             isView ? QStringLiteral("entity-view") : QStringLiteral("table"));
}

// The default covers 0 and numbers outside 1 to 3. Unusable JSON values do not arrive here as
// such: cardinalityValue has already made them 1.
QString cardinalityToDrawioArrow(int cardinality)
{
    switch (cardinality) {
    case 1:
        return QStringLiteral("ERoneToMany");
    case 2:
        return QStringLiteral("ERzeroToOne");
    case 3:
        return QStringLiteral("ERzeroToMany");
    default:
        return QStringLiteral("ERmandOne");
    }
}

// Writes the geometry into the mxCell that is currently open, so it must come before that cell's
// end. A coordinate switched off is left out, and draw.io takes it as 0.
void writeDrawioGeometry(QXmlStreamWriter& writer, double x, double y, double width, double height, bool writeX,
                         bool writeY, bool alternateBounds)
{
    writer.writeStartElement(QStringLiteral("mxGeometry"));
    if (writeX)
        writer.writeAttribute(QStringLiteral("x"), number(x));
    if (writeY)
        writer.writeAttribute(QStringLiteral("y"), number(y));
    writer.writeAttribute(QStringLiteral("width"), number(width));
    writer.writeAttribute(QStringLiteral("height"), number(height));
    writer.writeAttribute(QStringLiteral("as"), QStringLiteral("geometry"));
    if (alternateBounds) {
        writer.writeEmptyElement(QStringLiteral("mxRectangle"));
        writer.writeAttribute(QStringLiteral("width"), number(width));
        writer.writeAttribute(QStringLiteral("height"), number(height));
        writer.writeAttribute(QStringLiteral("as"), QStringLiteral("alternateBounds"));
    }
    writer.writeEndElement();
}

namespace {

// Leaves the mxCell open: the caller adds the geometry and then the end element. The value is
// written without HTML escaping, so callers with label text must escape it first.
void writeVertexStart(QXmlStreamWriter& writer, const QString& id, const QString& parent, const QString& value,
                      const QString& style)
{
    writer.writeStartElement(QStringLiteral("mxCell"));
    writer.writeAttribute(QStringLiteral("id"), id);
    writer.writeAttribute(QStringLiteral("value"), value);
    writer.writeAttribute(QStringLiteral("style"), style);
    writer.writeAttribute(QStringLiteral("vertex"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("parent"), parent);
}

} // namespace

void writeDrawioTableCell(QXmlStreamWriter& writer, const QString& id, const QString& parent, const QString& value,
                          const QString& style, double x, double y, double width, double height)
{
    writeVertexStart(writer, id, parent, htmlEscaped(value), style);
    writeDrawioGeometry(writer, x, y, width, height, true, true, false);
    writer.writeEndElement();
}

// A cell inside a row. Its height is the row's 30 and its y is left out because it starts at the
// row's top edge; `writeX` is false for the cell at the left edge.
void writeDrawioVertex(QXmlStreamWriter& writer, const QString& id, const QString& parent, const QString& value,
                       const QString& style, double x, double width, bool writeX)
{
    writeVertexStart(writer, id, parent, htmlEscaped(value), style);
    writeDrawioGeometry(writer, x, 0.0, width, 30.0, writeX, false, true);
    writer.writeEndElement();
}

// Writes a row as three cells: the row itself, a key cell 48 wide and a name cell over the
// remaining width. Returns the id of the row, which is where edges attach, since the two inner
// cells are marked connectable=0.
QString writeDrawioRow(QXmlStreamWriter& writer, QSet<QString>& used, const QString& tableId, int rowIndex,
                       int rowCount, double y, double width, const QString& name, const QString& type,
                       bool isPrimaryKey, bool isForeignKey, bool isUniqueKey, const DrawioColors& colors)
{
    // Table "orders" gives "orders_r0", with "orders_r0_k" and "orders_r0_c" inside it. The ids
    // still pass through uniqueCellId because another entity may already bear such a name.
    const QString rowId = uniqueCellId(tableId + QStringLiteral("_r") + QString::number(rowIndex), used);
    const QString rowStyle
        = QStringLiteral("shape=tableRow;horizontal=0;startSize=0;swimlaneHead=0;swimlaneBody=0;fillColor=%1;"
                         "collapsible=0;dropTarget=0;points=[[0,0.5],[1,0.5]];portConstraint=eastwest;top=0;left=0;"
                         "right=0;bottom=%2;")
              .arg(colors.swimlaneFill, rowIndex == rowCount - 1 ? QStringLiteral("1") : QStringLiteral("0"));
    writeVertexStart(writer, rowId, tableId, QString(), rowStyle);
    writeDrawioGeometry(writer, 0.0, y, width, 30.0, false, true, false);
    writer.writeEndElement();

    // A row can hold several marks, shown in this fixed order: a primary key that is also a
    // foreign key reads "PK, FK".
    QStringList keys;
    if (isPrimaryKey)
        keys.append(QStringLiteral("PK"));
    if (isForeignKey)
        keys.append(QStringLiteral("FK"));
    if (isUniqueKey)
        keys.append(QStringLiteral("UK"));
    const QString keyStyle
        = QStringLiteral("shape=partialRectangle;connectable=0;fillColor=none;top=0;left=0;bottom=0;right=0;"
                         "fontStyle=1;overflow=hidden;whiteSpace=wrap;html=1;align=center;fontColor=%1;")
              .arg(colors.font);
    writeDrawioVertex(writer, uniqueCellId(rowId + QStringLiteral("_k"), used), rowId, keys.join(QStringLiteral(", ")),
                      keyStyle, 0.0, 48.0, false);

    const QString text = type.isEmpty() ? name : name + QStringLiteral(" : ") + type;
    // fontStyle is a bit mask in draw.io: 1 bold, 2 italic, 4 underlined. A primary key is bold
    // and underlined (5), and this takes precedence when the row is also a foreign key.
    const int fontStyle = isPrimaryKey ? 5 : (isForeignKey ? 2 : 0);
    const QString nameStyle
        = QStringLiteral("shape=partialRectangle;connectable=0;fillColor=none;top=0;left=0;bottom=0;right=0;"
                         "align=left;spacingLeft=6;overflow=hidden;whiteSpace=wrap;html=1;fontStyle=%1;fontColor=%2;")
              .arg(QString::number(fontStyle), colors.font);
    // Starts where the key cell ends, so a table 200 wide has a name cell of 152.
    writeDrawioVertex(writer, uniqueCellId(rowId + QStringLiteral("_c"), used), rowId, text, nameStyle, 48.0,
                      width - 48.0, true);
    return rowId;
}

// Builds the document in three passes: the page size from all entities, then the tables, then the
// edges. Without entities the result is empty, which exportDiagramJsonToDrawioFile reports as a
// failure.
QString diagramJsonToDrawio(const QJsonObject& diagram)
{
    const QJsonArray entities = diagram.value(QStringLiteral("entities")).toArray();
    const QJsonArray edges = diagram.value(QStringLiteral("edges")).toArray();
    if (entities.isEmpty())
        return QString();

    WriterState state;
    // The root cell and the default layer are written below with these fixed ids, so they count as
    // taken from the start.
    state.used.insert(QStringLiteral("0"));
    state.used.insert(QStringLiteral("1"));

    // Comparisons with '>' pass over a NaN of an object built in memory.
    double pageWidth = 850.0;
    double pageHeight = 1100.0;
    // The page grows to the right and downwards with a margin of 80. A table at x 900 that is 200
    // wide needs 1180, and 40 rows at y 0 need 1310. Blank-named rows are counted here although
    // writeTable drops them, so the page may come out taller than needed.
    for (const QJsonValue& value : entities) {
        const QJsonObject entity = value.toObject();
        const double x = entity.value(QStringLiteral("x")).toDouble();
        const double y = entity.value(QStringLiteral("y")).toDouble();
        const qsizetype rows = entity.value(QStringLiteral("attributes")).toArray().size();
        const double right = x + drawioTableWidth(entity) + 80.0;
        const double bottom = y + double(std::max<qsizetype>(1, rows)) * 30.0 + 30.0 + 80.0;
        if (right > pageWidth)
            pageWidth = right;
        if (bottom > pageHeight)
            pageHeight = bottom;
    }

    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("mxfile"));
    writer.writeAttribute(QStringLiteral("host"), QStringLiteral("tessvar"));
    writer.writeAttribute(QStringLiteral("agent"), QStringLiteral("tessvar"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("0.1.353"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("device"));
    writer.writeStartElement(QStringLiteral("diagram"));
    writer.writeAttribute(QStringLiteral("id"), QStringLiteral("er-diagram"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("ER Diagram"));
    writer.writeStartElement(QStringLiteral("mxGraphModel"));
    const auto fixed = [&writer](const char* name, const char* value) {
        writer.writeAttribute(QLatin1String(name), QLatin1String(value));
    };
    // These attributes belong to mxGraphModel and must be written before the `root` element is
    // opened.
    fixed("dx", "0");
    fixed("dy", "0");
    fixed("grid", "1");
    fixed("gridSize", "10");
    fixed("guides", "1");
    fixed("tooltips", "1");
    fixed("connect", "1");
    fixed("arrows", "1");
    fixed("fold", "1");
    fixed("page", "1");
    fixed("pageScale", "1");
    writer.writeAttribute(QStringLiteral("pageWidth"), QString::number(clampedPageSize(pageWidth)));
    writer.writeAttribute(QStringLiteral("pageHeight"), QString::number(clampedPageSize(pageHeight)));
    fixed("math", "0");
    fixed("shadow", "0");
    writer.writeStartElement(QStringLiteral("root"));
    writer.writeEmptyElement(QStringLiteral("mxCell"));
    writer.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    writer.writeEmptyElement(QStringLiteral("mxCell"));
    writer.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("parent"), QStringLiteral("0"));

    // All tables go before the first edge: writeEdge looks up tables, key rows and edge rows that
    // writeTable has recorded, and would drop an edge whose table came later.
    for (const QJsonValue& value : entities)
        writeTable(writer, state, value.toObject());
    for (const QJsonValue& value : edges)
        writeEdge(writer, state, value.toObject());

    writer.writeEndElement(); // root
    writer.writeEndElement(); // mxGraphModel
    writer.writeEndElement(); // diagram
    writer.writeEndElement(); // mxfile
    writer.writeEndDocument();
    return text;
}

// Finishes the conversion in memory before writing, so a diagram that cannot be converted leaves
// the destination untouched. `error` may be null and is set on failure only.
bool exportDiagramJsonToDrawioFile(const QJsonObject& diagram, const QString& path, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No destination file was specified.");
        return false;
    }
    const QString text = diagramJsonToDrawio(diagram);
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Could not generate a draw.io ER diagram.");
        return false;
    }
    QByteArray bytes = text.toUtf8();
#ifdef Q_OS_WIN
    // The file has the platform's line ends, as a text-mode write gives.
    bytes.replace("\n", "\r\n");
#endif
    QString reason;
    if (!writeFileWhole(path, bytes, &reason)) {
        if (error)
            *error = QStringLiteral("Could not write the draw.io file. %1").arg(reason);
        return false;
    }
    return true;
}
