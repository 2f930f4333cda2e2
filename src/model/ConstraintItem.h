#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

template <typename T> class JsonFields;

// One constraint of a table. Column lists hold column ids; for a foreign key
// referencedColumns pairs with columns by position.
class ConstraintItem : public QObject {
    Q_OBJECT
public:
    enum Type { PrimaryKey = 0, ForeignKey = 1, Unique = 2, Check = 3 };

    explicit ConstraintItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    QStringList columns() const { return columns_; }
    void setColumns(const QStringList& columns) { columns_ = columns; }
    QString referencedTableId() const { return referencedTableId_; }
    void setReferencedTableId(const QString& id) { referencedTableId_ = id; }
    QStringList referencedColumns() const { return referencedColumns_; }
    void setReferencedColumns(const QStringList& columns) { referencedColumns_ = columns; }
    // Drops every pair of this foreign key that involves `id` on either side, from both lists at the
    // same position, so that the remaining columns stay paired with their referenced columns.
    void removeColumnPairs(const QString& id);
    QString expression() const { return expression_; }
    void setExpression(const QString& expression) { expression_ = expression; }

    static QString typeToString(int type);
    static int typeFromString(const QString& text);

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<ConstraintItem>& jsonFields();

    QString id_;
    QString name_;
    int type_ = Unique;
    QStringList columns_;
    QString referencedTableId_;
    QStringList referencedColumns_;
    QString expression_;
    QString description_;
};
