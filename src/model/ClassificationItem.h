#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// A governance classification of a column; created only by the column's JSON reader.
class ClassificationItem : public QObject {
    Q_OBJECT
public:
    explicit ClassificationItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<ClassificationItem>& jsonFields();

    QString id_;
    QString name_;
    QString regulation_;
    QString description_;
};
