/*
 * Holds one mapping as plain strings: two ends, each named by a model, table and column id, plus a
 * name and description. The setters store what they are given without checking or resolving it, so
 * an end may be empty or name something that no longer exists. The constructor assigns an id, and
 * toJson and fromJson carry the state through one shared field table.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// A column-to-column mapping (lineage), possibly between models.
class MappingItem : public QObject {
    Q_OBJECT
public:
    explicit MappingItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString sourceModelId() const { return sourceModelId_; }
    void setSourceModelId(const QString& id) { sourceModelId_ = id; }
    QString sourceTableId() const { return sourceTableId_; }
    void setSourceTableId(const QString& id) { sourceTableId_ = id; }
    QString sourceColumnId() const { return sourceColumnId_; }
    void setSourceColumnId(const QString& id) { sourceColumnId_ = id; }
    QString targetModelId() const { return targetModelId_; }
    void setTargetModelId(const QString& id) { targetModelId_ = id; }
    QString targetTableId() const { return targetTableId_; }
    void setTargetTableId(const QString& id) { targetTableId_ = id; }
    QString targetColumnId() const { return targetColumnId_; }
    void setTargetColumnId(const QString& id) { targetColumnId_ = id; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<MappingItem>& jsonFields();

    QString id_;
    QString name_;
    QString sourceModelId_;
    QString sourceTableId_;
    QString sourceColumnId_;
    QString targetModelId_;
    QString targetTableId_;
    QString targetColumnId_;
    // Has no accessor here; it is kept so that text read from JSON is written back.
    QString description_;
};
