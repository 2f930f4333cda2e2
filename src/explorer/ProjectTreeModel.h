#pragma once

#include <QStandardItemModel>
#include <QString>

// Item data roles of the explorer tree (all values are QStrings).
enum ExplorerRole {
    KindRole = Qt::UserRole,     // the item's kind string (ExplorerKind)
    IdRole = Qt::UserRole + 1,   // the object's id; empty on folder items
    DialectRole = Qt::UserRole + 2, // a model's dialect; model items only
};

// The sixteen kind strings of the explorer tree: a folder kind is the plural of its item kind.
namespace ExplorerKind {
extern const QString Project;
extern const QString Model;
extern const QString Tables;
extern const QString Table;
extern const QString Views;
extern const QString View;
extern const QString Relationships;
extern const QString Relationship;
extern const QString Sequences;
extern const QString Sequence;
extern const QString Diagrams;
extern const QString Diagram;
extern const QString Mappings;
extern const QString Mapping;
extern const QString Documents;
extern const QString Document;
} // namespace ExplorerKind

// The MIME type of a drag of tables and views from the explorer onto the diagram.
extern const QString ExplorerMimeType;

// The explorer's item model: one column of items carrying kind, id and dialect. Shows a model's
// dialect after its name, lets only tables and views be dragged, and writes the drag payload
// {"items":[{"id","kind"},...]}.
class ProjectTreeModel : public QStandardItemModel {
    Q_OBJECT

public:
    explicit ProjectTreeModel(QObject* parent = nullptr);
    ~ProjectTreeModel() override;

    // The display text of a model item is "name (dialect)" when both are set; the edit text stays bare.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    // Null when no table or view with an id is among the indexes, so no drag starts.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// The compact payload text of the dragged tables and views, each (kind, id) once in index order;
// empty when there is none. Exposed for the model's mimeData and for tests.
QByteArray explorerDragPayload(const QModelIndexList& indexes);
