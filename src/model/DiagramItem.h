#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

template <typename T> class JsonFields;

// One diagram of a model. sceneData is the stored diagram JSON of its canvas while the
// diagram is not on screen; it travels in the project file, not in the diagram's own object.
class DiagramItem : public QObject {
    Q_OBJECT
public:
    explicit DiagramItem(QObject* parent = nullptr);

    QString id() const { return id_; }
    void setId(const QString& id) { id_ = id; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString modelId() const { return modelId_; }
    void setModelId(const QString& id) { modelId_ = id; }
    QJsonObject sceneData() const { return sceneData_; }
    void setSceneData(const QJsonObject& data) { sceneData_ = data; }

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& obj);

private:
    static const JsonFields<DiagramItem>& jsonFields();

    QString id_;
    QString name_;
    QString modelId_;
    QJsonObject sceneData_;
};
