#pragma once

#include "model/ColumnNameIndex.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ColumnItem;
class ConstraintItem;
class IndexItem;
template <typename T> class JsonFields;

// One table of a model. Its id is the id of the diagram entity that shows it. It owns its
// columns, constraints and indexes in three ordered lists and keeps the column references
// of its constraints and indexes consistent when a column goes.
class TableItem : public QObject {
    Q_OBJECT
public:
    explicit TableItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    void setId(const QString& id) { id_ = id; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString schema() const { return schema_; }
    void setSchema(const QString& schema) { schema_ = schema; }
    QString comment() const { return comment_; }
    void setComment(const QString& comment) { comment_ = comment; }

    // Table options by key. These hide QObject's dynamic properties on purpose: a table has none.
    QString property(const QString& key) const;
    void setProperty(const QString& key, const QString& value);

    QList<ColumnItem*> columns() const { return columns_; }
    QList<ConstraintItem*> constraints() const { return constraints_; }
    QList<IndexItem*> indexes() const { return indexes_; }

    // The first column, in order, whose name matches `name` without regard to letter case; null for none.
    ColumnItem* columnByName(const QString& name) const;
    ColumnItem* columnById(const QString& id) const;
    ConstraintItem* constraintById(const QString& id) const;
    IndexItem* indexById(const QString& id) const;
    ConstraintItem* constraintByType(int type) const;

    ColumnItem* addColumn();
    ConstraintItem* addConstraint();
    IndexItem* addIndex();

    void reorderColumns(const QStringList& ids);
    void removeColumn(const QString& id);
    void removeConstraint(const QString& id);
    void removeIndex(const QString& id);

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    friend class ColumnItem;

    static const JsonFields<TableItem>& jsonFields();
    // Told by a column of this table that its name may have changed.
    void columnRenamed(ColumnItem* column) { columnNames_.renamed(column); }

    QString id_;
    QString name_;
    QString schema_;
    QString comment_;
    QJsonObject properties_;
    QList<ColumnItem*> columns_;
    QList<ConstraintItem*> constraints_;
    QList<IndexItem*> indexes_;
    // Lookups by name once per row of a wide table would otherwise scan all its columns each.
    mutable ColumnNameIndex columnNames_;
};
