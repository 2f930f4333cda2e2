#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class TableItem;
class ViewItem;
class RelationshipItem;
class SequenceItem;
class DiagramItem;
class MappingItem;
class DocumentItem;
template <typename T> class JsonFields;

// One database model of a project: name, dialect text, description and seven id-keyed
// collections. The hashes hold non-owning pointers; the model's QObject parentage owns them.
class ModelItem : public QObject {
    Q_OBJECT
public:
    explicit ModelItem(QObject* parent = nullptr);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Stored as given; the dialect catalogue canonicalises it where it is looked up.
    QString dialect() const { return m_dialect; }
    void setDialect(const QString& dialect) { m_dialect = dialect; }

    TableItem* table(const QString& id) const;
    TableItem* ensureTable(const QString& id);
    TableItem* addTable();
    void removeTable(const QString& id);
    QList<TableItem*> tables() const;

    ViewItem* view(const QString& id) const;
    ViewItem* ensureView(const QString& id);
    ViewItem* addView();
    void removeView(const QString& id);
    QList<ViewItem*> views() const;

    RelationshipItem* relationship(const QString& id) const;
    RelationshipItem* ensureRelationship(const QString& id);
    RelationshipItem* addRelationship();
    void removeRelationship(const QString& id);
    QList<RelationshipItem*> relationships() const;

    QList<SequenceItem*> sequences() const;

    DiagramItem* diagram(const QString& id) const;
    DiagramItem* ensureDiagram(const QString& id);
    DiagramItem* addDiagram();
    void removeDiagram(const QString& id);
    QList<DiagramItem*> diagrams() const;
    // Stores the diagram under `id` under a new id instead; null when there is none under `id`.
    DiagramItem* renewDiagramId(const QString& id);

    MappingItem* addMapping();
    void removeMapping(const QString& id);
    QList<MappingItem*> mappings() const;

    QList<DocumentItem*> documents() const;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<ModelItem>& jsonFields();

    QString m_id;
    QString m_name;
    QString m_dialect;
    QString m_description;
    QHash<QString, TableItem*> m_tables;
    QHash<QString, ViewItem*> m_views;
    QHash<QString, RelationshipItem*> m_relationships;
    QHash<QString, SequenceItem*> m_sequences;
    QHash<QString, DiagramItem*> m_diagrams;
    QHash<QString, MappingItem*> m_mappings;
    QHash<QString, DocumentItem*> m_documents;
};
