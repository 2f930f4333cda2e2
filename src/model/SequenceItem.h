#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// A database sequence; apart from id and name its fields travel through JSON only.
class SequenceItem : public QObject {
    Q_OBJECT
public:
    explicit SequenceItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<SequenceItem>& jsonFields();

    QString id_;
    QString name_;
    QString tableId_;
    QString columnId_;
    qint64 startValue_ = 1;
    qint64 increment_ = 1;
    QString minValue_;
    QString maxValue_;
    bool cycle_ = false;
    QString comment_;
};
