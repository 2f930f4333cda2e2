#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// A document attached to a model or to the project; it is shown by its file name.
class DocumentItem : public QObject {
    Q_OBJECT
public:
    explicit DocumentItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return fileName_; }
    QString fileName() const { return fileName_; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<DocumentItem>& jsonFields();

    QString id_;
    QString fileName_;
    QString fileType_;
    QString description_;
};
