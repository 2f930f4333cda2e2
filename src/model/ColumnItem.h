#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class ClassificationItem;
template <typename T> class JsonFields;

// One column of a table. The data type is kept as a base name plus separate sizes
// (precision and scale for numeric types, length for the others); -1 means not set.
class ColumnItem : public QObject {
    Q_OBJECT
public:
    explicit ColumnItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }
    // Keeps the lookup by name of the table that owns the column (its parent) up to date.
    void setName(const QString& name);

    QString dataType() const { return dataType_; }
    // Splits a full type text into base name and sizes; see the source for the rules.
    void setDataType(const QString& text);
    QString displayType() const;

    bool isNullable() const { return nullable_; }
    void setNullable(bool nullable) { nullable_ = nullable; }
    QString comment() const { return comment_; }
    void setComment(const QString& comment) { comment_ = comment; }
    int precision() const { return precision_; }
    void setPrecision(int precision) { precision_ = precision; }
    int scale() const { return scale_; }
    void setScale(int scale) { scale_ = scale; }
    int length() const { return length_; }
    void setLength(int length) { length_ = length; }
    QString defaultValue() const { return defaultValue_; }
    void setDefaultValue(const QString& value) { defaultValue_ = value; }
    bool isPersonal() const { return personal_; }
    void setPersonal(bool personal) { personal_ = personal; }
    bool isSensible() const { return sensible_; }
    void setSensible(bool sensible) { sensible_ = sensible; }
    QString classification() const { return classification_; }
    void setClassification(const QString& classification) { classification_ = classification; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<ColumnItem>& jsonFields();
    void tellTableOfName();

    QString id_;
    QString name_;
    QString dataType_;
    bool nullable_ = true;
    QString comment_;
    int precision_ = -1;
    int scale_ = -1;
    int length_ = -1;
    QString defaultValue_;
    bool personal_ = false;
    bool sensible_ = false;
    QString classification_;
    QList<ClassificationItem*> classifications_;
};
