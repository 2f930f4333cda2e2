#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// The model side of a diagram edge: fromTableId is the referenced (parent) table, toTableId the
// referencing (child) table whose foreign-key constraint constraintId names.
class RelationshipItem : public QObject {
    Q_OBJECT
public:
    explicit RelationshipItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    void setId(const QString& id) { id_ = id; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString constraintId() const { return constraintId_; }
    void setConstraintId(const QString& id) { constraintId_ = id; }
    QString fromTableId() const { return fromTableId_; }
    void setFromTableId(const QString& id) { fromTableId_ = id; }
    QString toTableId() const { return toTableId_; }
    void setToTableId(const QString& id) { toTableId_ = id; }

    // The text the explorer shows: the name, else shortened end ids, else "Relationship".
    QString displayName() const;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<RelationshipItem>& jsonFields();

    QString id_;
    QString name_;
    QString description_;
    QString constraintId_;
    QString fromTableId_;
    QString toTableId_;
};
