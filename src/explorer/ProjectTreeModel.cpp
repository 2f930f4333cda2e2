// The explorer's item model: kinds, roles, flags and the drag payload.
#include "explorer/ProjectTreeModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSet>

namespace ExplorerKind {
// The strings are compared throughout the explorer and also written into the drag payload, so
// changing the value of a draggable kind changes the payload too.
const QString Project = QStringLiteral("project");
const QString Model = QStringLiteral("model");
const QString Tables = QStringLiteral("tables");
const QString Table = QStringLiteral("table");
const QString Views = QStringLiteral("views");
const QString View = QStringLiteral("view");
const QString Relationships = QStringLiteral("relationships");
const QString Relationship = QStringLiteral("relationship");
const QString Sequences = QStringLiteral("sequences");
const QString Sequence = QStringLiteral("sequence");
const QString Diagrams = QStringLiteral("diagrams");
const QString Diagram = QStringLiteral("diagram");
const QString Mappings = QStringLiteral("mappings");
const QString Mapping = QStringLiteral("mapping");
const QString Documents = QStringLiteral("documents");
const QString Document = QStringLiteral("document");
} // namespace ExplorerKind

const QString ExplorerMimeType = QStringLiteral("application/x-tessvar-explorer");

namespace {

// The one rule for what can be dragged, shared by flags and explorerDragPayload, so that a row
// that starts a drag is also one the payload accepts.
bool isDraggableKind(const QString& kind)
{
    return kind == ExplorerKind::Table || kind == ExplorerKind::View;
}

} // namespace

ProjectTreeModel::ProjectTreeModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

ProjectTreeModel::~ProjectTreeModel() = default;

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid()
        && QStandardItemModel::data(index, KindRole).toString() == ExplorerKind::Model) {
        // Read through the base class: index.data(Qt::DisplayRole) would come back into this
        // method without end.
        const QString text = QStandardItemModel::data(index, Qt::DisplayRole).toString();
        const QString dialect = QStandardItemModel::data(index, DialectRole).toString();
        if (!text.isEmpty() && !dialect.isEmpty())
            return QString(text + QStringLiteral(" (") + dialect + QLatin1Char(')'));
    }
    return QStandardItemModel::data(index, role);
}

QStringList ProjectTreeModel::mimeTypes() const
{
    // Replaces the base class's own item format, so the explorer's payload is the one type
    // announced for a drag.
    return {ExplorerMimeType};
}

QByteArray explorerDragPayload(const QModelIndexList& indexes)
{
    QJsonArray items;
    QSet<QString> seen;
    for (const QModelIndex& index : indexes) {
        // An invalid index has no model; it gets an empty kind and is skipped by the test below.
        const QString kind = index.model() ? index.data(KindRole).toString() : QString();
        const QString id = index.model() ? index.data(IdRole).toString() : QString();
        if (!isDraggableKind(kind) || id.isEmpty())
            continue;
        // The kind is part of the key, so a table and a view with the same id both stay: "table:7"
        // and "view:7" differ, while a second "table:7" is dropped.
        const QString key = kind + QLatin1Char(':') + id;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        items.append(QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id}});
    }
    if (items.isEmpty())
        return QByteArray();
    // One table with id 7 gives {"items":[{"id":"7","kind":"table"}]}; QJsonObject sorts its keys,
    // so id comes before kind.
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Compact);
}

QMimeData* ProjectTreeModel::mimeData(const QModelIndexList& indexes) const
{
    const QByteArray payload = explorerDragPayload(indexes);
    if (payload.isEmpty())
        return nullptr;
    // The caller takes ownership of the new object, as Qt's drag code does.
    auto* mime = new QMimeData;
    mime->setData(ExplorerMimeType, payload);
    return mime;
}

Qt::DropActions ProjectTreeModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QStandardItemModel::flags(index);
    // An invalid index stands for the root, which has no kind to judge, so the base flags are
    // returned as they are.
    if (!index.isValid())
        return f;
    // The kind decides over the item's own flag in both directions. The clearing is needed because
    // a QStandardItem can be dragged by default.
    if (isDraggableKind(QStandardItemModel::data(index, KindRole).toString()))
        f |= Qt::ItemIsDragEnabled;
    else
        f &= ~Qt::ItemIsDragEnabled;
    return f;
}
