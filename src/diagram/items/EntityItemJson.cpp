// The entity object of the diagram JSON.
#include "diagram/items/EntityItem.h"

#include "diagram/items/SceneCoordinates.h"
#include "diagram/items/SingleLineTextItem.h"
#include "model/DiagramDocument.h"
#include "model/Log.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

namespace {

// The text written here must stay among the spellings perspectiveFromJson accepts, or a saved
// perspective comes back as Full. "full" itself has no branch there; it is read back through the
// fallback for unknown text.
QString perspectiveText(EntityPerspective perspective)
{
    switch (perspective) {
    case EntityPerspective::NamePrimaryForeign:
        return QStringLiteral("name-primary-foreign");
    case EntityPerspective::NamePrimary:
        return QStringLiteral("name-primary");
    case EntityPerspective::NameOnly:
        return QStringLiteral("name");
    default:
        return QStringLiteral("full");
    }
}

// Accepts text in several spellings as well as a number, and turns everything it does not
// recognise into Full instead of reporting an error. Text is trimmed and lowercased first, so "
// PK-FK " gives NamePrimaryForeign.
EntityPerspective perspectiveFromJson(const QJsonValue& value)
{
    if (value.isUndefined())
        return EntityPerspective::Full;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("pk-fk") || text == QLatin1String("name-primary-foreign") ||
            text == QLatin1String("name_primary_foreign"))
            return EntityPerspective::NamePrimaryForeign;
        if (text == QLatin1String("pk") || text == QLatin1String("name-primary") ||
            text == QLatin1String("name_primary"))
            return EntityPerspective::NamePrimary;
        if (text == QLatin1String("name") || text == QLatin1String("name-only"))
            return EntityPerspective::NameOnly;
        return EntityPerspective::Full;
    }
    // toInt(-1) yields -1 for null, booleans and fractions such as 2.5, so these fall through to
    // Full, as do 0 and 4. The range check has to come before the cast, and it ties numbers 1 to 3
    // to the enumerators' values: renumbering the enum would change what such JSON means.
    const int number = value.toInt(-1);
    if (number >= 1 && number <= 3)
        return static_cast<EntityPerspective>(number);
    return EntityPerspective::Full;
}

// Writes the colour only when it differs from the initial one. A missing key is meaningful to
// fromJson, which then leaves the member as it is.
void writeColor(QJsonObject& json, const char* key, const QColor& color, const QColor& initial)
{
    // The comparison covers alpha too, and Qt::transparent is black with alpha 0. A fully
    // transparent white therefore still counts as different and is written as "#00ffffff". HexArgb
    // puts alpha first, so half-transparent red becomes "#80ff0000".
    if (color.isValid() && color.rgba() != initial.rgba())
        json.insert(QLatin1String(key), color.name(QColor::HexArgb));
}

} // namespace

QJsonObject EntityItem::toJson() const
{
    qCDebug(lcTessvar) << "EntityItem::toJson() called, this:" << static_cast<const void*>(this);
    qCDebug(lcTessvar) << "EntityItem::toJson() checking titleText_:"
                       << static_cast<const void*>(&m_titleCell);

    QJsonObject json;
    const QString entityId = id();
    json.insert(QStringLiteral("id"), entityId);
    qCDebug(lcTessvar) << "EntityItem::toJson() id:" << entityId;

    json.insert(QStringLiteral("x"), pos().x());
    json.insert(QStringLiteral("y"), pos().y());

    json.insert(QStringLiteral("title"), m_title);
    // Only the view kind is written; fromJson takes a missing kind as a table.
    if (m_kind == EntityKind::EntityView)
        json.insert(QStringLiteral("kind"), QStringLiteral("entity-view"));
    json.insert(QStringLiteral("perspective"), perspectiveText(m_perspective));

    // The two fg colours start from black and light gray, the other six from transparent. Passing
    // the wrong initial colour here would drop a colour that was really set, or write one that was
    // not.
    const QColor transparent(Qt::transparent);
    writeColor(json, "bgLight", m_bgLight, transparent);
    writeColor(json, "bgDark", m_bgDark, transparent);
    writeColor(json, "fgLight", m_fgLight, QColor(Qt::black));
    writeColor(json, "fgDark", m_fgDark, QColor(Qt::lightGray));
    writeColor(json, "hdrLight", m_hdrLight, transparent);
    writeColor(json, "hdrDark", m_hdrDark, transparent);
    writeColor(json, "txtLight", m_txtLight, transparent);
    writeColor(json, "txtDark", m_txtDark, transparent);

    QJsonArray rows;
    for (const EntityAttribute& row : m_attributes) {
        // The shared helper supplies the name, type and key flags; the keys added below appear
        // only when they carry something, so a plain row stays short.
        QJsonObject object =
            diagramAttributeRow(row.name, row.type, row.isPrimaryKey, row.isUniqueKey, row.isForeignKey);
        if (!row.fkEdgeId.isEmpty())
            object.insert(QStringLiteral("fkEdgeId"), row.fkEdgeId);
        if (row.inherited)
            object.insert(QStringLiteral("inherited"), true);
        if (!row.columnId.isEmpty())
            object.insert(QStringLiteral("columnId"), row.columnId);
        rows.append(object);
    }
    json.insert(QStringLiteral("attributes"), rows);
    if (!m_hiddenColumns.isEmpty())
        json.insert(QStringLiteral("hiddenColumns"), QJsonArray::fromStringList(m_hiddenColumns));

    qCDebug(lcTessvar) << "EntityItem::toJson() completed for id:" << entityId;
    return json;
}

// Absent keys are not all treated alike. Position, title and colours keep their current values,
// while kind, perspective, rows and hidden columns are reset: an empty object leaves a table in
// the Full perspective with the rows taken out and nothing hidden.
void EntityItem::fromJson(const QJsonObject& json)
{
    qCDebug(lcTessvar) << "EntityItem::fromJson called, this:" << static_cast<const void*>(this);

    m_kind = json.value(QStringLiteral("kind")).toString() == QLatin1String("entity-view")
                ? EntityKind::EntityView
                : EntityKind::Table;
    m_perspective = perspectiveFromJson(json.value(QStringLiteral("perspective")));

    // Both coordinates must be present, so an object with only "x" does not move the item at all.
    if (json.contains(QStringLiteral("x")) && json.contains(QStringLiteral("y"))) {
        const qreal x = sceneCoordinateFromJson(json.value(QStringLiteral("x")), 0.0);
        const qreal y = sceneCoordinateFromJson(json.value(QStringLiteral("y")), 0.0);
        setPos(x, y);
        qCDebug(lcTessvar) << "EntityItem::fromJson position set to:" << x << y;
    }

    if (json.contains(QStringLiteral("title")))
        setTitle(json.value(QStringLiteral("title")).toString());

    const struct {
        const char* key;
        QColor* member;
    } colors[] = {{"bgLight", &m_bgLight},   {"bgDark", &m_bgDark},     {"fgLight", &m_fgLight},
                  {"fgDark", &m_fgDark},     {"hdrLight", &m_hdrLight}, {"hdrDark", &m_hdrDark},
                  {"txtLight", &m_txtLight}, {"txtDark", &m_txtDark}};
    // The colours are assigned straight through the member pointers, so the text colours are
    // refreshed once after the loop. Text that is no colour gives an invalid QColor, which
    // writeColor later leaves out.
    for (const auto& color : colors) {
        const QString key = QLatin1String(color.key);
        if (json.contains(key))
            *color.member = QColor::fromString(json.value(key).toString());
    }
    refreshTextColors();

    qCDebug(lcTessvar) << "EntityItem::fromJson clearing" << m_attributes.size() << "attributes";
    // The object replaces every row; a table emptied here gets no default key row in between. One pass per
    // row, last to first, so that a row that cannot be taken out never keeps the reader spinning.
    for (int remaining = m_attributes.size(); remaining > 0 && !m_attributes.isEmpty(); --remaining)
        removeAttributeNamed(m_attributes.last().name, false);

    if (json.contains(QStringLiteral("attributes"))) {
        const QJsonArray rows = json.value(QStringLiteral("attributes")).toArray();
        qCDebug(lcTessvar) << "EntityItem::fromJson adding" << rows.size() << "attributes";
        // Laying out every row after each one made a wide table quadratic: the rows are laid out once.
        m_readingRows = true;
        // Runs when the block of the "attributes" key ends, after the last row and before the
        // hidden columns are read. The flag is cleared first so that the layout calls after it no
        // longer run in reading mode.
        const auto layOutOnce = qScopeGuard([this]() {
            m_readingRows = false;
            updateLastRowFlags();
            refreshTextColors();
            updateSize();
            update();
        });
        // An element that is not an object converts to an empty one and still adds a row, with
        // empty name and type and no key flags.
        for (const QJsonValue& element : rows) {
            const QJsonObject object = element.toObject();
            const QString name = object.value(QStringLiteral("name")).toString();
            const QString type = object.value(QStringLiteral("type")).toString();
            bool primaryKey = object.value(QStringLiteral("isPrimaryKey")).toBool();
            bool uniqueKey = object.value(QStringLiteral("isUniqueKey")).toBool();
            bool foreignKey = object.value(QStringLiteral("isForeignKey")).toBool();
            const bool inherited = object.value(QStringLiteral("inherited")).toBool();

            // Badges are a fallback, read only when none of the three flags is true. With ["pk",
            // "FK"] and no flags the row becomes both primary and foreign key; with isPrimaryKey
            // true, a "FK" badge is ignored.
            if (!primaryKey && !uniqueKey && !foreignKey && object.contains(QStringLiteral("badges"))) {
                const QJsonArray badges = object.value(QStringLiteral("badges")).toArray();
                for (const QJsonValue& badge : badges) {
                    const QString text = badge.toString().toUpper();
                    if (text == QLatin1String("PK"))
                        primaryKey = true;
                    else if (text == QLatin1String("UK"))
                        uniqueKey = true;
                    else if (text == QLatin1String("FK"))
                        foreignKey = true;
                }
            }

            // One row per element, also when an earlier element has the same name: rows may share a
            // name, and merging them would drop a row and its column link.
            const int appended =
                appendRow(rightTrimmed(name), type, primaryKey, uniqueKey, foreignKey, inherited);
            // A handler of the signal may add or remove rows: the new row is found again by its key.
            const quint64 key = nameCell(appended).key();
            emit structureChanged();
            // If a handler inserts a row above a new row at index 4, the cell at 4 has another key
            // and the search finds the row at 5. A row the handler removed is skipped, and reading
            // goes on with the next element.
            const int index = nameCell(appended).key() == key ? appended : rowOfKey(key);
            if (index < 0 || index >= m_attributes.size())
                continue;

            // The column and edge ids are not passed to appendRow, so handlers of structureChanged
            // see the new row without them. An empty or non-string columnId leaves the row's own
            // value alone.
            const QJsonValue columnId = object.value(QStringLiteral("columnId"));
            if (columnId.isString() && !columnId.toString().isEmpty())
                m_attributes[index].columnId = columnId.toString();
            // Setting the edge id does not touch isForeignKey here; updateAttribute is what later
            // keeps a row with an edge id marked as foreign key.
            if (object.contains(QStringLiteral("fkEdgeId")))
                m_attributes[index].fkEdgeId = object.value(QStringLiteral("fkEdgeId")).toString();
        }
    }

    // A missing key reads as an empty array, so the old list is cleared either way. Empty ids and
    // repeats are dropped and the first occurrence keeps its place: ["c1", "", "c2", "c1"] gives
    // c1, c2. The set spares a scan of the list for each id.
    m_hiddenColumns.clear();
    const QJsonArray hidden = json.value(QStringLiteral("hiddenColumns")).toArray();
    QSet<QString> seen;
    seen.reserve(hidden.size());
    for (const QJsonValue& value : hidden) {
        const QString columnId = value.toString();
        if (!columnId.isEmpty() && !seen.contains(columnId)) {
            seen.insert(columnId);
            m_hiddenColumns.append(columnId);
        }
    }

    qCDebug(lcTessvar) << "EntityItem::fromJson completed";
}
