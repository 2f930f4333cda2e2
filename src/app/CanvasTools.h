#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>

class EntityItem;
class ERScene;
class ERView;
class ProjectSync;
class QAction;
class QGraphicsPathItem;

// The canvas tools of the window: the checkable modes that place tables, views, texts and groups, the
// two-click relationship tool with its rubber band, Escape, Select All and the keyboard entries into the
// current entity.
class CanvasTools : public QObject {
    Q_OBJECT

public:
    // The checkable actions of the modes.
    struct ModeActions {
        QAction* addTable = nullptr;
        QAction* addView = nullptr;
        QAction* addText = nullptr;
        QAction* addGroup = nullptr;
        QAction* addRelationship = nullptr;
    };

    CanvasTools(ERView* view, ERScene* scene, ProjectSync* sync, const ModeActions& modes, QObject* parent);
    ~CanvasTools() override;

    // A mode action was toggled to `checked`: the other modes go off, the view takes the flag.
    void setMode(QAction* mode, bool checked);
    // The first checked mode is triggered off.
    void leaveMode();
    // A left click places an item of the checked mode (other than the relationship tool).
    void placeItem(QPointF scenePos, Qt::MouseButton button);
    // A left click of the relationship tool: the first on an entity chooses the source, the second
    // connects it; a click beside any entity ends the mode.
    void relationshipClick(QPointF scenePos, Qt::MouseButton button);
    void followMouse(QPointF scenePos);
    // Removes the band and forgets the chosen source (deselected when `deselect`), as before a load
    // that replaces every item.
    void dropRelationshipSource(bool deselect);

    void selectAll();
    void addColumn();
    void editCurrentEntity();
    void addAttributeToCurrentEntity();

    EntityItem* relationshipSource() const { return m_relationshipSource; }
    QGraphicsPathItem* rubberBand() const { return m_rubberBand; }

signals:
    // The selection changed through a command: the explorer shows it.
    void treeSelectionRefreshRequested();

private:
    QList<QAction*> modeList() const;
    // Clears the view flag of `action`'s mode.
    void setModeFlag(QAction* action, bool on);
    // The source is watched: when the entity dies (scene cleared or reloaded, entity deleted) it is
    // forgotten and its band removed, as if the mode had just been switched on.
    void setRelationshipSource(EntityItem* source);
    void startRubberBand(EntityItem* source, QPointF scenePos);
    void removeRubberBand();

    ERView* m_view;
    QPointer<ERScene> m_scene;
    ProjectSync* m_sync;
    ModeActions m_modes;
    EntityItem* m_relationshipSource = nullptr;
    QGraphicsPathItem* m_rubberBand = nullptr;
    QMetaObject::Connection m_relationshipSourceWatch;
};
