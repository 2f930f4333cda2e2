#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// One view of a model; its id is the id of the diagram entity that shows it.
class ViewItem : public QObject {
    Q_OBJECT
public:
    explicit ViewItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    void setId(const QString& id) { id_ = id; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString schema() const { return schema_; }
    void setSchema(const QString& schema) { schema_ = schema; }
    QString comment() const { return comment_; }
    void setComment(const QString& comment) { comment_ = comment; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<ViewItem>& jsonFields();

    QString id_;
    QString name_;
    QString schema_;
    QString definition_;
    QString comment_;
};
