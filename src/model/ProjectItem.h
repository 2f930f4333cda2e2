#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class ModelItem;
class MappingItem;
class DocumentItem;
class DiagramItem;
template <typename T> class JsonFields;

// The root of a project's metadata: its models plus the mappings and documents that belong
// to no single model. Also writes and reads the project file.
class ProjectItem : public QObject {
    Q_OBJECT
public:
    explicit ProjectItem(QObject* parent = nullptr);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    ModelItem* model(const QString& id) const;
    ModelItem* modelByName(const QString& name) const;
    DiagramItem* findDiagram(const QString& id) const;
    // Sorted by name (locale-aware), equal names by id.
    QList<ModelItem*> models() const;
    QList<MappingItem*> mappings() const;
    // The project's own mappings, then each model's in model order.
    QList<MappingItem*> allMappings() const;

    ModelItem* addModel();
    MappingItem* addMapping();
    void removeModel(const QString& id);
    void removeMapping(const QString& id);

    QJsonObject toJson() const;
    // Destroys every model, mapping and document at once before reading.
    void fromJson(const QJsonObject& obj);

    QJsonObject toDocument() const;
    bool loadDocument(const QJsonObject& root);
    static bool isProjectDocument(const QJsonObject& root);

private:
    static const JsonFields<ProjectItem>& jsonFields();

    // After reading the project object: every diagram id once, the holders of each id as read.
    QHash<QString, QList<DiagramItem*>> makeDiagramIdsUnique(const QJsonObject& data);

    QString m_id;
    QString m_name;
    QHash<QString, ModelItem*> m_models;
    QHash<QString, MappingItem*> m_mappings;
    QHash<QString, DocumentItem*> m_documents;
};
