// Shape tests, positions, owners, arrows and row texts of draw.io cells.
#include "exchange/DrawioClassify.h"

#include "exchange/DrawioLimits.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringTokenizer>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// draw.io's usual ids for the root cell and the default layer, which stand above the shapes.
bool isRootId(const QString& id)
{
    return id == QLatin1String("0") || id == QLatin1String("1");
}

// Lower-cased, so the names it is compared with must be written in lower case.
QString shapeOf(const QString& style)
{
    return drawioStyleValue(style, QStringLiteral("shape")).toLower();
}

bool containsAny(const QString& style, std::initializer_list<QLatin1String> needles)
{
    for (const QLatin1String& needle : needles) {
        if (style.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// PK, PKEY, FK, FK followed by digits, UK or UQ in working form: upper case, trailing ',' and ')'
// removed, one leading '(' removed. Returns the flag it sets: 'P', 'F', 'U', or 0.
char keyWordFlag(QStringView text)
{
    // Most words are names and types: rule them out before making an upper-case copy.
    const QStringView bare = text.startsWith(QLatin1Char('(')) ? text.mid(1) : text;
    // Looks past a leading '(' because the working form drops it too; a quick test on the '('
    // itself would refuse "(PK".
    if (bare.isEmpty())
        return 0;
    const char16_t first = bare.front().unicode();
    if (first != 'P' && first != 'p' && first != 'F' && first != 'f' && first != 'U' && first != 'u')
        return 0;
    QString word = text.toString().toUpper();
    // "(fk12)," becomes "(FK12" here and "FK12" after the next step, which gives 'F'.
    while (word.endsWith(QLatin1Char(',')) || word.endsWith(QLatin1Char(')')))
        word.chop(1);
    if (word.startsWith(QLatin1Char('(')))
        word.remove(0, 1);
    if (word == QLatin1String("PK") || word == QLatin1String("PKEY"))
        return 'P';
    if (word == QLatin1String("UK") || word == QLatin1String("UQ"))
        return 'U';
    if (word.startsWith(QLatin1String("FK"))) {
        if (word.size() == 2)
            return 'F';
        // Only digits may follow, so a column name such as "FK_ID" is not taken for a mark.
        for (qsizetype i = 2; i < word.size(); ++i) {
            if (!word.at(i).isDigit())
                return 0;
        }
        return 'F';
    }
    return 0;
}

// Whether every comma-separated part of `word` is a key word ("PK,FK").
bool isKeyWords(const QString& word)
{
    const QList<QStringView> parts = QStringView(word).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QStringView part : parts) {
        if (!keyWordFlag(part))
            return false;
    }
    // A word made only of commas has no parts and is no key word.
    return !parts.isEmpty();
}

} // namespace

QString drawioStyleValue(const QString& style, const QString& key)
{
    QString result;
    // The last entry for a key wins: "shape=table;shape=swimlane" gives "swimlane". Keys are
    // compared with letter case, and entries without '=' are passed over. A missing key and an
    // empty value both give an empty string.
    for (const QStringView part : QStringView(style).tokenize(u';')) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq >= 1 && part.left(eq).trimmed() == key)
            result = part.mid(eq + 1).trimmed().toString();
    }
    return result;
}

bool isDrawioTableStyle(const QString& style)
{
    const QString shape = shapeOf(style);
    if (shape == QLatin1String("table") || shape == QLatin1String("list") || shape == QLatin1String("mxgraph.er.table")
        || shape == QLatin1String("mxgraph.er.entity") || shape == QLatin1String("mxgraph.er.entity2")
        || shape == QLatin1String("swimlane"))
        return true;
    // Catches tables known by their layout: "swimlane;childLayout=stackLayout" has no shape entry
    // but counts as a table.
    return containsAny(style, { QLatin1String("childLayout=tableLayout"), QLatin1String("childLayout=stackLayout"),
                                QLatin1String("mxgraph.er.table") });
}

bool isDrawioRowStyle(const QString& style)
{
    const QString shape = shapeOf(style);
    if (shape == QLatin1String("tablerow") || shape == QLatin1String("listitem"))
        return true;
    return containsAny(style, { QLatin1String("shape=tableRow"), QLatin1String("shape=listItem") });
}

bool isPartialRectangleStyle(const QString& style)
{
    return shapeOf(style) == QLatin1String("partialrectangle");
}

bool isRelationshipShapeStyle(const QString& style)
{
    const QString shape = shapeOf(style);
    return shape.contains(QLatin1String("rhombus")) || shape.contains(QLatin1String("mxgraph.er.association"))
        || shape.contains(QLatin1String("mxgraph.er.relationship"));
}

bool isEdgeLabelStyle(const QString& style)
{
    return containsAny(style, { QLatin1String("edgeLabel"), QLatin1String("text;") });
}

bool isDrawioRowCell(const DrawioCell& cell, const QList<DrawioCell>& cells)
{
    if (isDrawioRowStyle(cell.style))
        return true;
    if (!isPartialRectangleStyle(cell.style))
        return false;
    // A partial rectangle is a row only when some cell that is not an edge names it as parent.
    // This scans the whole list; the overload taking an index gives the same answer by a lookup.
    for (const DrawioCell& other : cells) {
        if (!other.edge && other.parent == cell.id)
            return true;
    }
    return false;
}

bool isDrawioRowCell(const DrawioCell& cell, const DrawioChildIndex& index)
{
    if (isDrawioRowStyle(cell.style))
        return true;
    return isPartialRectangleStyle(cell.style) && index.hasChildren(cell.id);
}

// Adds the offsets of the ancestors to the cell's own and leaves its size alone: a cell at (5, 10)
// in a row at (0, 30) in a table at (100, 200) ends at (105, 240). A missing parent, a cycle or
// the nesting limit ends the walk, and the sum so far is returned.
QRectF absoluteCellGeometry(const DrawioCell& cell, const QHash<QString, DrawioCell>& cellsById)
{
    QRectF result = cell.geometry;
    // Each id has one cell in the map, so visited ids are told apart by their cells' addresses.
    QVarLengthArray<const DrawioCell*, 16> visited;
    QString current = cell.parent;
    while (!current.isEmpty() && !isRootId(current) && visited.size() < kDrawioMaxNesting) {
        const auto found = cellsById.constFind(current);
        if (found == cellsById.constEnd())
            break;
        const DrawioCell* ancestor = &found.value();
        if (std::find(visited.cbegin(), visited.cend(), ancestor) != visited.cend())
            break;
        visited.append(ancestor);
        result.translate(ancestor->geometry.x(), ancestor->geometry.y());
        current = ancestor->parent;
    }
    return result;
}

// Walks up from the cell to the nearest id in `tableIds`. The cell itself is tested first, so a
// table is its own owner. A missing cell, a cycle or too deep a nesting gives an empty string.
QString resolveOwningTable(const QString& cellId, const QHash<QString, DrawioCell>& cellsById,
                           const QSet<QString>& tableIds)
{
    QVarLengthArray<const DrawioCell*, 16> visited;
    QString current = cellId;
    // `visited` also holds the starting cell here, so "<=" allows as many ancestors as the "<" in
    // absoluteCellGeometry.
    while (!current.isEmpty() && visited.size() <= kDrawioMaxNesting) {
        if (tableIds.contains(current))
            return current;
        const auto found = cellsById.constFind(current);
        if (found == cellsById.constEnd())
            return QString();
        const DrawioCell* cell = &found.value();
        if (std::find(visited.cbegin(), visited.cend(), cell) != visited.cend())
            return QString();
        visited.append(cell);
        current = cell->parent;
    }
    return QString();
}

void addNonRootCellId(DrawioTableRegistry& registry, const QString& id)
{
    // An id added twice keeps its first place in `order`.
    if (id.isEmpty() || isRootId(id) || registry.ids.contains(id) || !registry.cellsById.contains(id))
        return;
    registry.ids.insert(id);
    registry.order.append(id);
}

// The whole name must match, letter case aside; any other name, the empty one included, gives 0.
int drawioArrowToCardinality(const QString& arrow)
{
    const QString name = arrow.trimmed();
    const auto is = [&name](const char* text) { return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    if (is("ERzeroToMany") || is("ERmany"))
        return 3;
    if (is("ERoneToMany") || is("ERmandOneToMany"))
        return 1;
    if (is("ERzeroToOne"))
        return 2;
    return 0;
}

// Takes the key marks out of the text, then splits the rest into name and type: "PK id : int"
// gives name "id", type "int" and a primary key. Text with nothing but marks gives an empty name,
// which addDrawioAttribute drops.
DrawioAttribute parseDrawioRowText(const QString& text, double order)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    DrawioAttribute row;
    row.order = order;
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line = line.simplified();
    if (line.isEmpty())
        return row;

    QStringList kept;
    const QStringList words = line.split(whiteSpace, Qt::SkipEmptyParts);
    // A key word right before the name's colon with no other word there is the name ("fk : INTEGER", a
    // bookmark's column), not a mark: the rows we write hold the marks in a cell of their own.
    qsizetype nameWord = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // A colon attached to a word, as in "fk:", already keeps that word from being read as a
        // mark.
        if (colon > 0)
            break;
        // In "PK fk : INTEGER" the colon is word 2, so word 1 is the name: the row is called "fk"
        // and only PK counts as a mark. In "PK id : int" the word "id" is no key word, so nothing
        // needs this protection.
        nameWord = i - 1;
        for (qsizetype k = 0; k < i && nameWord >= 0; ++k) {
            if (!isKeyWords(words.at(k)))
                nameWord = -1;
        }
        break;
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (i == nameWord) {
            kept.append(word);
            continue;
        }
        // "PK,FK" and "(PK,UK)" hold several key words; a word counts only when all its parts are keys,
        // so a type such as "numeric(10,2)" stays whole.
        const QList<QStringView> parts = QStringView(word).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QString flags;
        for (const QStringView part : parts) {
            const char flag = keyWordFlag(part);
            if (!flag) {
                // One part that is no key word cancels the marks found before it in the word, so
                // "PK,10" is kept as text.
                flags.clear();
                break;
            }
            flags += QLatin1Char(flag);
        }
        if (flags.isEmpty()) {
            kept.append(word);
            continue;
        }
        row.isPrimaryKey = row.isPrimaryKey || flags.contains(QLatin1Char('P'));
        row.isForeignKey = row.isForeignKey || flags.contains(QLatin1Char('F'));
        row.isUniqueKey = row.isUniqueKey || flags.contains(QLatin1Char('U'));
    }
    const QString joined = kept.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return row;
    const qsizetype colon = joined.indexOf(QLatin1Char(':'));
    // Only the first colon splits, so later ones stay in the type. Without a colon the first word
    // is the name: "id numeric(10,2) NOT NULL" gives "id" and "numeric(10,2) NOT NULL".
    if (colon >= 0) {
        row.name = joined.left(colon).trimmed();
        row.type = joined.mid(colon + 1).trimmed();
    } else {
        row.name = kept.first();
        row.type = kept.mid(1).join(QLatin1Char(' '));
    }
    return row;
}

// Marks from the text, the font style and the cell's flags add up; none of them clears one set by
// another.
void addDrawioAttribute(DrawioEntity& entity, const QString& text, double order, const DrawioCell& cell,
                        bool titleTest)
{
    if (text.isEmpty())
        return;
    if (titleTest && text.compare(entity.title, Qt::CaseInsensitive) == 0)
        return;
    DrawioAttribute row = parseDrawioRowText(text, order);
    const int fontStyle = drawioStyleValue(cell.style, QStringLiteral("fontStyle")).toInt();
    // In draw.io's fontStyle bits, 4 is underline and 2 is italic, so a value of 6 marks both
    // keys. A missing entry reads as 0 and marks nothing.
    if (fontStyle & 4)
        row.isPrimaryKey = true;
    if (fontStyle & 2)
        row.isForeignKey = true;
    if (cell.primaryKey)
        row.isPrimaryKey = true;
    if (cell.foreignKey)
        row.isForeignKey = true;
    if (cell.unique)
        row.isUniqueKey = true;
    if (row.name.isEmpty())
        return;
    // The title is tested again because the marks are gone now: for the title "Orders", the text
    // "Orders PK" passes the first test and is dropped here.
    if (titleTest && row.name.compare(entity.title, Qt::CaseInsensitive) == 0)
        return;
    entity.attributes.append(row);
}
