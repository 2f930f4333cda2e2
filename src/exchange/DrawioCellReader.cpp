// Reading draw.io cells and their object wrappers from XML, iteratively.
#include "exchange/DrawioCellReader.h"

#include "exchange/DrawioLimits.h"
#include "model/XmlExpansionBudget.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool isWrapperName(QStringView name)
{
    return name == QLatin1String("object") || name == QLatin1String("UserObject");
}

// One element being read: a cell, or a wrapper whose cells take its attributes.
struct Frame {
    // Tells which half of the frame is filled: `cell` when true, `object` and `fallbackParent`
    // when false.
    bool isCell = true;
    DrawioCell cell;
    DrawioObject object;
    QString fallbackParent; // for a wrapper: the fallback it received
};

// A missing or empty attribute gives `fallback`, but text that is not a finite number gives 0:
// with a fallback of 180, width="" gives 180 and width="abc" gives 0.
double geometryNumber(const QXmlStreamAttributes& attributes, QLatin1String name, double fallback)
{
    const QStringView text = attributes.value(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // The C locale reads "12.5" the same way whatever the user's decimal separator is.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Infinity and NaN would poison position sums and sorting later on.
    return ok && std::isfinite(value) ? value : 0.0;
}

// Needs the reader on the cell's start element, since it reads that element's attributes. The
// cell's own id, text and parent win; `object` and `fallbackParent` only fill what is empty. The
// key flags come from `object` alone.
Frame startCell(const QXmlStreamReader& reader, const QString& fallbackParent, const DrawioObject& object)
{
    Frame frame;
    DrawioCell& cell = frame.cell;
    const QXmlStreamAttributes attributes = reader.attributes();
    cell.id = attributes.value(QLatin1String("id")).toString();
    cell.parent = attributes.value(QLatin1String("parent")).toString();
    cell.value = attributes.value(QLatin1String("value")).toString();
    if (cell.value.isEmpty())
        cell.value = attributes.value(QLatin1String("label")).toString();
    cell.style = attributes.value(QLatin1String("style")).toString();
    cell.source = attributes.value(QLatin1String("source")).toString();
    cell.target = attributes.value(QLatin1String("target")).toString();
    cell.vertex = attributes.value(QLatin1String("vertex")) == QLatin1String("1");
    cell.edge = attributes.value(QLatin1String("edge")) == QLatin1String("1");

    // Two cells without id directly inside one wrapper both take the wrapper's id, so ids in the
    // resulting list can repeat.
    if (cell.id.isEmpty())
        cell.id = object.id;
    // The wrapper's label comes next, then a row text built from its name: name "id", type "int"
    // and a primary key give "id : int PK", a form that parseDrawioRowText can split again.
    if (cell.value.isEmpty()) {
        if (!object.label.trimmed().isEmpty()) {
            cell.value = object.label;
        } else if (!object.name.trimmed().isEmpty()) {
            QString text = object.name.trimmed();
            if (!object.type.trimmed().isEmpty())
                text += QStringLiteral(" : ") + object.type.trimmed();
            if (object.primaryKey)
                text += QStringLiteral(" PK");
            if (object.foreignKey)
                text += QStringLiteral(" FK");
            if (object.unique)
                text += QStringLiteral(" UK");
            cell.value = text;
        }
    }
    cell.primaryKey = object.primaryKey;
    cell.foreignKey = object.foreignKey;
    cell.unique = object.unique;
    // Still empty afterwards when neither the cell nor its surroundings name a parent.
    if (cell.parent.isEmpty())
        cell.parent = fallbackParent;
    return frame;
}

// Replaces "%name%" by the value of the wrapper's attribute `name` in one pass over the label: a value
// is never scanned again, so values that hold placeholders themselves cannot make the label grow
// without bound.
QString fillPlaceholders(const QString& label, const QXmlStreamAttributes& attributes)
{
    QHash<QString, QString> values;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = attribute.name().toString();
        // `id` and `label` are left out, so "%label%" stays in the text as written. name() drops a
        // namespace prefix, so two attributes can meet under one name; the first one wins.
        if (name.isEmpty() || name == QLatin1String("id") || name == QLatin1String("label")
            || values.contains(name))
            continue;
        values.insert(name, attribute.value().toString());
    }
    QString out;
    // Everything before `i` has already been copied to `out` or replaced.
    qsizetype i = 0;
    const qsizetype size = label.size();
    while (i < size) {
        const qsizetype open = label.indexOf(QLatin1Char('%'), i);
        if (open < 0)
            break;
        const qsizetype close = label.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0)
            break;
        out += QStringView(label).mid(i, open - i);
        // The name must match exactly, letter case and spaces included. "%%" asks for the empty
        // name, which is never in the map, so its first '%' is kept as text.
        const auto found = values.constFind(label.mid(open + 1, close - open - 1));
        if (found == values.constEnd()) {
            // Not a placeholder: the closing '%' may open the next one.
            out += QLatin1Char('%');
            // In "5% %name%" the first try is the name " " between the first two '%'. It fails,
            // "5%" is copied, and the scan goes on at the space, so "%name%" is still found and
            // filled.
            i = open + 1;
            continue;
        }
        // Past the limit filling stops, and the rest of the label is copied from this placeholder
        // on. No label text is lost, but the result can be longer than the limit.
        if (out.size() + found->size() > kDrawioMaxFilledLabel) {
            out += QStringView(label).mid(open);
            return out;
        }
        out += *found;
        i = close + 1;
    }
    // Copies what follows the last filled placeholder, a '%' without a partner included; for a
    // label without '%' this is the whole text.
    out += QStringView(label).mid(i);
    return out;
}

// Collects what the cells inside the wrapper will inherit. The wrapper itself never becomes a
// cell: its frame only hands its values to startCell and is dropped by finishFrame.
Frame startObject(const QXmlStreamReader& reader, const QString& fallbackParent)
{
    Frame frame;
    frame.isCell = false;
    frame.fallbackParent = fallbackParent;
    DrawioObject& object = frame.object;
    const QXmlStreamAttributes attributes = reader.attributes();
    object.id = attributes.value(QLatin1String("id")).toString();
    object.parent = attributes.value(QLatin1String("parent")).toString();
    object.label = attributes.value(QLatin1String("label")).toString();
    object.name = attributes.value(QLatin1String("name")).toString();
    object.type = attributes.value(QLatin1String("type")).toString();
    if (object.type.isEmpty())
        object.type = attributes.value(QLatin1String("dataType")).toString();
    // Either spelling can set a flag, so primaryKey="0" with pk="1" counts as a primary key.
    const auto flag = [&attributes](QLatin1String longName, QLatin1String shortName) {
        return parseDrawioBool(attributes.value(longName).toString())
            || parseDrawioBool(attributes.value(shortName).toString());
    };
    object.primaryKey = flag(QLatin1String("primaryKey"), QLatin1String("pk"));
    object.foreignKey = flag(QLatin1String("foreignKey"), QLatin1String("fk"));
    object.unique = flag(QLatin1String("unique"), QLatin1String("uk"));
    // Done here once, so every cell directly inside the wrapper gets the finished label. A cell's
    // own value is not filled in.
    if (!object.label.isEmpty() && object.label.contains(QLatin1Char('%')))
        object.label = fillPlaceholders(object.label, attributes);
    return frame;
}

// Moves the cell out, so the frame must be popped right after. Dropping a cell without id does not
// drop the cells nested in it, which were appended when their own elements ended.
void finishFrame(Frame& frame, QList<DrawioCell>& cells)
{
    if (frame.isCell && !frame.cell.id.isEmpty())
        cells.append(std::move(frame.cell));
}

// Reads from the start element of `first` to its end. Each frame ends at its own end element, since
// every element it does not read is skipped whole. After an XML error the open cells are kept,
// innermost first, as if their elements had ended there.
void readFrames(QXmlStreamReader& reader, XmlExpansionBudget& budget, QList<DrawioCell>& cells, Frame first)
{
    // The innermost open element is at the back. The start element of `first` has been read by the
    // caller, so the loop begins with what follows it.
    std::vector<Frame> stack;
    stack.push_back(std::move(first));
    while (!stack.empty() && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = budget.readNext(reader);
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.name();
            Frame& top = stack.back();
            if (top.isCell) {
                // Only the four attributes are used; whatever stands inside the mxGeometry is
                // skipped with it. A second mxGeometry in the same cell replaces the first.
                if (name == QLatin1String("mxGeometry")) {
                    const QXmlStreamAttributes attributes = reader.attributes();
                    top.cell.geometry = QRectF(geometryNumber(attributes, QLatin1String("x"), 0.0),
                                               geometryNumber(attributes, QLatin1String("y"), 0.0),
                                               geometryNumber(attributes, QLatin1String("width"), 180.0),
                                               geometryNumber(attributes, QLatin1String("height"), 40.0));
                    budget.skipCurrentElement(reader);
                } else if (name == QLatin1String("mxCell")) {
                    const QString parent = top.cell.id;
                    // The empty object keeps a wrapper's id, label and key flags to the cells
                    // directly inside it; a deeper cell takes only the enclosing cell's id, as its
                    // fallback parent. push_back may move the frames, so `top` must not be used
                    // after it.
                    stack.push_back(startCell(reader, parent, DrawioObject()));
                } else if (isWrapperName(name)) {
                    const QString parent = top.cell.id;
                    stack.push_back(startObject(reader, parent));
                } else {
                    budget.skipCurrentElement(reader);
                }
            } else {
                if (name == QLatin1String("mxCell")) {
                    // The cell stands in the wrapper's place, so it falls back to the wrapper's
                    // parent, not to its id: in a wrapper with id 7 and parent 3, a cell without
                    // parent gets 3.
                    const QString parent = top.object.parent.isEmpty() ? top.fallbackParent : top.object.parent;
                    const DrawioObject object = top.object;
                    stack.push_back(startCell(reader, parent, object));
                } else if (isWrapperName(name)) {
                    // Unlike a cell, an inner wrapper is a child of the outer one: inside a
                    // wrapper with id 7 its fallback parent is 7, whatever parent the outer one
                    // names.
                    const QString parent = top.object.id.isEmpty() ? top.fallbackParent : top.object.id;
                    stack.push_back(startObject(reader, parent));
                } else {
                    budget.skipCurrentElement(reader);
                }
            }
        } else if (token == QXmlStreamReader::Characters) {
            Frame& top = stack.back();
            // Element text is the last resort, after the cell's attributes and the wrapper's label
            // and name, which startCell has already tried. Text directly inside a wrapper is
            // ignored.
            if (top.isCell && top.cell.value.isEmpty())
                top.cell.value = reader.text().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            finishFrame(stack.back(), cells);
            stack.pop_back();
        }
    }
    while (!stack.empty()) {
        finishFrame(stack.back(), cells);
        stack.pop_back();
    }
}

} // namespace

bool parseDrawioBool(const QString& text)
{
    return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

void readDrawioCell(QXmlStreamReader& reader, XmlExpansionBudget& budget, QList<DrawioCell>& cells,
                    const QString& fallbackParent, const DrawioObject& object)
{
    readFrames(reader, budget, cells, startCell(reader, fallbackParent, object));
}

void readDrawioObject(QXmlStreamReader& reader, XmlExpansionBudget& budget, QList<DrawioCell>& cells,
                      const QString& fallbackParent)
{
    readFrames(reader, budget, cells, startObject(reader, fallbackParent));
}

qsizetype longestDrawioXmlToken(const QByteArray& xml)
{
    const char* const data = xml.constData();
    const qsizetype size = xml.size();
    // Gives the position just after `what`, or the end of the bytes when it does not occur, so an
    // unclosed comment is measured to the end.
    const auto find = [&](qsizetype from, const char* what) {
        const qsizetype at = xml.indexOf(what, from);
        return at < 0 ? size : at + qsizetype(qstrlen(what));
    };
    qsizetype longest = 0;
    // What stands before the first tag is no token: the reader refuses it without holding it.
    qsizetype at = xml.indexOf('<');
    while (at >= 0 && at < size) {
        qsizetype end = 0;
        const QByteArrayView rest(data + at, size - at);
        // Each search begins after the opening mark; otherwise the dashes of "<!-->" would serve
        // both as its start and as its end.
        if (rest.startsWith("<!--"))
            end = find(at + 4, "-->");
        else if (rest.startsWith("<![CDATA["))
            end = find(at + 9, "]]>");
        else if (rest.startsWith("<?"))
            end = find(at + 2, "?>");
        else {
            // The span takes in the text after a tag: "<a>text<b>" gives 7 for "<a>text" and 3 for
            // "<b>". The search starts one byte on, so the span is never empty and the loop always
            // advances.
            const void* next = std::memchr(data + at + 1, '<', size_t(size - at - 1));
            end = next ? static_cast<const char*>(next) - data : size;
        }
        longest = std::max(longest, end - at);
        // After a comment, CDATA section or processing instruction this may be text rather than a
        // tag; the last branch then measures that text up to the next "<".
        at = end;
    }
    return longest;
}

bool parseDrawioXml(const QByteArray& xml, QList<DrawioCell>& cells, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    cells.clear();
    // Must come before the reader is given any bytes, since the reader would hold such a token
    // whole in memory.
    if (longestDrawioXmlToken(xml) > kDrawioMaxTokenBytes) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    // Read through a device, the reader decodes a piece at a time; given the bytes, it would decode them
    // whole at once, twice their size for an inflated page of hundreds of megabytes.
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    // Keeps only a pointer to `device`, which must stay open and alive while the reader is in use.
    QXmlStreamReader reader(&device);
    XmlExpansionBudget budget(xml);
    bool inRoot = false;
    while (!reader.atEnd()) {
        // The first `root` counts at whatever depth it stands. Without one, `inRoot` stays false,
        // the second loop does not run and the result is false.
        if (budget.readNext(reader) == QXmlStreamReader::StartElement &&
            reader.name() == QLatin1String("root")) {
            inRoot = true;
            break;
        }
    }
    // Elements of other names are entered, not skipped: a cell inside one is still read.
    while (inRoot && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = budget.readNext(reader);
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("root"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Both calls normally return with the reader on the end of the element they were given, so
        // the loop goes on with the next sibling. The empty fallback leaves a cell that names no
        // parent without one.
        if (reader.name() == QLatin1String("mxCell"))
            readDrawioCell(reader, budget, cells, QString(), DrawioObject());
        else if (isWrapperName(reader.name()))
            readDrawioObject(reader, budget, cells, QString());
    }
    if (budget.exceeded()) {
        // What was read before the budget ran out is no part of the file's diagram.
        cells.clear();
        if (tooLarge)
            *tooLarge = true;
    }
    return !cells.isEmpty();
}
