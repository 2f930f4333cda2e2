#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

template <typename T> class JsonFields;

// One index of a table; its columns are column ids of the owning table, in index order.
class IndexItem : public QObject {
    Q_OBJECT
public:
    explicit IndexItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    bool isUnique() const { return unique_; }
    void setUnique(bool unique) { unique_ = unique; }
    QStringList columns() const { return columns_; }
    void setColumns(const QStringList& columns) { columns_ = columns; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<IndexItem>& jsonFields();

    QString id_;
    QString name_;
    bool unique_ = false;
    QStringList columns_;
    QString description_;
};
