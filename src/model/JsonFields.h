#pragma once

#include "model/ItemCollections.h"
#include "model/ModelJson.h"

#include <QHash>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

// The stored fields of a model object as one table of {key, member}: one loop writes them and one reads
// them back, each kind of member by the conventions of ModelJson, so that a class names each key once.
// Fields are read in table order; what depends on several keys is the class's own step after the table.
template <typename T> class JsonFields {
public:
    class Field {
    public:
        // How a text field reads a value that is not a string.
        enum TextRule { EmptyUnlessString, KeepUnlessString };

        Field(const char* key, QString T::*member, TextRule rule = EmptyUnlessString)
            : Field(key, asIs(member),
                    [member, rule](T& object, const QJsonObject& obj, const QString& name) {
                        const QJsonValue value = obj.value(name);
                        if (value.isString() || rule == EmptyUnlessString)
                            object.*member = value.toString();
                    })
        {
        }

        Field(const char* key, bool T::*member, bool fallback)
            : Field(key, asIs(member),
                    [member, fallback](T& object, const QJsonObject& obj, const QString& name) {
                        object.*member = jsonBool(obj, name, fallback);
                    })
        {
        }

        // Exact: a detour through double would change values beyond 2^53.
        Field(const char* key, qint64 T::*member, qint64 fallback)
            : Field(key, asIs(member),
                    [member, fallback](T& object, const QJsonObject& obj, const QString& name) {
                        object.*member = jsonInt64(obj, name, fallback);
                    })
        {
        }

        // A size that is -1 when not set: written only when not negative.
        Field(const char* key, int T::*member)
            : Field(
                  key,
                  [member](const T& object, QJsonObject& obj, const QString& name) {
                      if (object.*member >= 0)
                          obj.insert(name, object.*member);
                  },
                  [member](T& object, const QJsonObject& obj, const QString& name) {
                      object.*member = jsonInt(obj, name, -1);
                  })
        {
        }

        // An enumeration stored as its text.
        Field(const char* key, int T::*member, QString (*toText)(int), int (*fromText)(const QString&))
            : Field(
                  key,
                  [member, toText](const T& object, QJsonObject& obj, const QString& name) {
                      obj.insert(name, toText(object.*member));
                  },
                  [member, fromText](T& object, const QJsonObject& obj, const QString& name) {
                      object.*member = fromText(jsonString(obj, name));
                  })
        {
        }

        // A list of ids.
        Field(const char* key, QStringList T::*member)
            : Field(
                  key,
                  [member](const T& object, QJsonObject& obj, const QString& name) {
                      obj.insert(name, idListToJsonArray(object.*member));
                  },
                  [member](T& object, const QJsonObject& obj, const QString& name) {
                      object.*member = jsonIdList(obj, name);
                  })
        {
        }

        // A free-form object, kept as it is.
        Field(const char* key, QJsonObject T::*member)
            : Field(key, asIs(member), [member](T& object, const QJsonObject& obj, const QString& name) {
                  object.*member = obj.value(name).toObject();
              })
        {
        }

        // Ordered children, owned by the object.
        template <typename C>
        Field(const char* key, QList<C*> T::*member)
            : Field(
                  key,
                  [member](const T& object, QJsonObject& obj, const QString& name) {
                      obj.insert(name, listToJsonArray(object.*member));
                  },
                  [member](T& object, const QJsonObject& obj, const QString& name) {
                      readChildList(object.*member, &object, obj, name);
                  })
        {
        }

        // Id-keyed children, owned by the object.
        template <typename C>
        Field(const char* key, QHash<QString, C*> T::*member)
            : Field(
                  key,
                  [member](const T& object, QJsonObject& obj, const QString& name) {
                      obj.insert(name, sortedItemsToJsonArray(object.*member));
                  },
                  [member](T& object, const QJsonObject& obj, const QString& name) {
                      readItemsInto(object.*member, &object, obj, name);
                  })
        {
        }

        void write(const T& object, QJsonObject& obj) const { m_write(object, obj, m_key); }
        void read(T& object, const QJsonObject& obj) const { m_read(object, obj, m_key); }

    private:
        using Writer = std::function<void(const T&, QJsonObject&, const QString&)>;
        using Reader = std::function<void(T&, const QJsonObject&, const QString&)>;

        Field(const char* key, Writer write, Reader read)
            : m_key(QLatin1String(key)), m_write(std::move(write)), m_read(std::move(read))
        {
        }

        // Values that QJsonValue takes as they are.
        template <typename M> static Writer asIs(M T::*member)
        {
            return [member](const T& object, QJsonObject& obj, const QString& name) {
                obj.insert(name, object.*member);
            };
        }

        QString m_key;
        Writer m_write;
        Reader m_read;
    };

    // Every model object has an id; a value that is not a string leaves the one it has.
    JsonFields(QString T::*id, std::initializer_list<Field> fields)
    {
        m_fields.reserve(qsizetype(fields.size()) + 1);
        m_fields.append(Field("id", id, Field::KeepUnlessString));
        for (const Field& field : fields)
            m_fields.append(field);
    }

    QJsonObject write(const T& object) const
    {
        QJsonObject obj;
        for (const Field& field : m_fields)
            field.write(object, obj);
        return obj;
    }

    void read(T& object, const QJsonObject& obj) const
    {
        for (const Field& field : m_fields)
            field.read(object, obj);
    }

private:
    QList<Field> m_fields;
};
