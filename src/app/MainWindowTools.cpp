// Tool modes, placing items, the two-click relationship tool and the small window commands.
#include "app/MainWindow.h"

#include "diagram/edges/Cardinality.h"
#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "dialogs/AboutDialog.h"
#include "model/Log.h"
#include "sync/ProjectSync.h"
#include "ui/ModalSeam.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QGraphicsPathItem>
#include <QMessageBox>
#include <QPen>
#include <QTransform>

namespace {

// The path is in scene coordinates, which suits a band item that has no parent and stays at the
// scene origin. The centre is read on each call, so the line follows an entity that moved. For a
// scene rectangle at (100, 50) sized 200 by 80 it starts at (200, 90). The source must not be
// null.
QPainterPath bandPath(const EntityItem* source, QPointF scenePos)
{
    QPainterPath path(source->sceneBoundingRect().center());
    path.lineTo(scenePos);
    return path;
}

} // namespace

// ---- Modes ----

void MainWindow::setModeFlag(QAction* action, bool on)
{
    // Changes only the view's flag. The action's check mark is the caller's task, and an action
    // that is not one of the five modes is ignored.
    ERView* view = ui->view;
    if (action == ui->actionAdd_Table)
        view->setAddTableMode(on);
    else if (action == ui->actionAdd_View)
        view->setAddViewMode(on);
    else if (action == ui->actionAdd_Text)
        view->setAddTextMode(on);
    else if (action == ui->actionAdd_Group)
        view->setAddGroupMode(on);
    else if (action == ui->actionAdd_Relationship)
        view->setAddRelationshipMode(on);
}

// Keeps at most one mode on. Passing null as keep would switch off every checked mode, since no
// action compares equal to it.
void MainWindow::switchOffOtherModes(QAction* keep)
{
    const QList<QAction*> modes{ui->actionAdd_Table, ui->actionAdd_View, ui->actionAdd_Text,
                                ui->actionAdd_Group, ui->actionAdd_Relationship};
    for (QAction* action : modes) {
        if (action == keep || !action->isChecked())
            continue;
        // setChecked emits toggled but not triggered, so the action's own slot does not run. The
        // flag, the band and the chosen source therefore have to be cleared here by hand.
        setModeFlag(action, false);
        action->setChecked(false);
        if (action == ui->actionAdd_Relationship) {
            removeRelationshipRubberBand();
            forgetRelationshipSource(true);
        }
    }
}

void MainWindow::on_actionAdd_Table_triggered(bool checked)
{
    // checked is the state after the click. The other modes go off first, then this one goes on,
    // so two placing modes are never left on together. The View, Text and Group slots below work
    // the same way.
    if (checked) {
        switchOffOtherModes(ui->actionAdd_Table);
        ui->view->setAddTableMode(true);
    } else {
        ui->view->setAddTableMode(false);
        ui->view->unsetCursor();
    }
}

void MainWindow::on_actionAdd_View_triggered(bool checked)
{
    if (checked) {
        switchOffOtherModes(ui->actionAdd_View);
        ui->view->setAddViewMode(true);
    } else {
        ui->view->setAddViewMode(false);
        ui->view->unsetCursor();
    }
}

void MainWindow::on_actionAdd_Text_triggered(bool checked)
{
    if (checked) {
        switchOffOtherModes(ui->actionAdd_Text);
        ui->view->setAddTextMode(true);
    } else {
        ui->view->setAddTextMode(false);
        ui->view->unsetCursor();
    }
}

void MainWindow::on_actionAdd_Group_triggered(bool checked)
{
    if (checked) {
        switchOffOtherModes(ui->actionAdd_Group);
        ui->view->setAddGroupMode(true);
    } else {
        ui->view->setAddGroupMode(false);
        ui->view->unsetCursor();
    }
}

void MainWindow::on_actionAdd_Relationship_triggered(bool checked)
{
    // Entering the tool leaves the selection alone. Leaving it deselects a source still waiting
    // for its second click, because that selection was only the mark of the first click.
    if (checked) {
        switchOffOtherModes(ui->actionAdd_Relationship);
        ui->view->setAddRelationshipMode(true);
        // No band can exist while the mode is off; removing one anyway keeps the state machine whole.
        removeRelationshipRubberBand();
        forgetRelationshipSource(false);
    } else {
        ui->view->setAddRelationshipMode(false);
        ui->view->unsetCursor();
        removeRelationshipRubberBand();
        forgetRelationshipSource(true);
    }
}

void MainWindow::onEscapePressed()
{
    // At most one mode ends per key press, and with no mode on nothing happens.
    const QList<QAction*> modes{ui->actionAdd_Table, ui->actionAdd_View, ui->actionAdd_Text,
                                ui->actionAdd_Group, ui->actionAdd_Relationship};
    for (QAction* action : modes) {
        if (action->isChecked()) {
            // Triggering a checked action unchecks it and emits triggered(false), so the mode's
            // own slot does the full clean-up. setChecked(false) would skip that slot.
            action->activate(QAction::Trigger);
            return;
        }
    }
}

// ---- Placing ----

void MainWindow::onSceneClickedPlaceItem(QPointF scenePos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // Null both when the view has no scene and when the scene is of another class.
    auto* scene = qobject_cast<ERScene*>(ui->view->scene());
    if (!scene)
        return;
    // Nothing here unchecks the action, so the mode is not ended by placing an item. Relationship
    // mode is absent from the chain because its clicks go through onAddRelationshipClick.
    if (ui->actionAdd_Table->isChecked())
        scene->createEntityAt(scenePos);
    else if (ui->actionAdd_View->isChecked())
        scene->createViewAt(scenePos);
    else if (ui->actionAdd_Text->isChecked())
        scene->createTextAt(scenePos);
    else if (ui->actionAdd_Group->isChecked())
        scene->createGroupAt(scenePos);
}

// ---- The relationship tool ----

void MainWindow::setRelationshipSource(EntityItem* source)
{
    // The old watch goes first, so only the current source is ever watched. Disconnecting a
    // connection that was never made does nothing. Passing null forgets the source and leaves no
    // watch behind.
    QObject::disconnect(m_relationshipSourceWatch);
    m_relationshipSource = source;
    if (!source)
        return;
    // Only pointers are compared here: the entity is already being destroyed.
    m_relationshipSourceWatch = connect(source, &QObject::destroyed, this, [this](QObject* gone) {
        if (static_cast<QObject*>(m_relationshipSource) != gone)
            return;
        m_relationshipSource = nullptr;
        removeRelationshipRubberBand();
    });
}

void MainWindow::forgetRelationshipSource(bool deselect)
{
    // Deselecting needs the pointer, so it comes before the source is cleared.
    if (deselect && m_relationshipSource)
        m_relationshipSource->setSelected(false);
    setRelationshipSource(nullptr);
}

void MainWindow::onAddRelationshipClick(QPointF scenePos, Qt::MouseButton button)
{
    // The stored source is the whole state of the tool: without one, a click on an entity chooses
    // it; with one, the click completes the edge. A left click that finds no entity cancels the
    // tool in either state.
    if (button != Qt::LeftButton)
        return;
    QGraphicsScene* scene = ui->view->scene();
    if (!scene || !ui->actionAdd_Relationship->isChecked())
        return;

    EntityItem* entity = nullptr;
    // itemAt returns the topmost item, which may be a child of an entity. Climbing the parents
    // lets a click on any part of an entity count as a click on the entity. The transform matters
    // only for items that ignore the view's scaling.
    QGraphicsItem* hit = scene->itemAt(scenePos, QTransform());
    for (QGraphicsItem* item = hit; item; item = item->parentItem()) {
        if (item->type() == EntityItem::Type) {
            entity = static_cast<EntityItem*>(item);
            qCDebug(lcTessvar) << "[entityAtScenePos] Found EntityItem:" << entity->title()
                               << "from item type:" << hit->type();
            break;
        }
    }
    if (!entity) {
        if (hit)
            qCDebug(lcTessvar) << "[entityAtScenePos] No EntityItem parent found for item at scene position"
                               << scenePos;
        qCDebug(lcTessvar) << "[Add Relationship] No entity found at position" << scenePos
                           << "- canceling operation";
        // setChecked does not run the action's slot, so the band, the source and the view's flag
        // are reset here one by one.
        removeRelationshipRubberBand();
        forgetRelationshipSource(true);
        ui->view->setAddRelationshipMode(false);
        ui->actionAdd_Relationship->setChecked(false);
        return;
    }

    if (!m_relationshipSource) {
        qCDebug(lcTessvar) << "[Add Relationship] First click on entity:" << entity->title();
        // The source is stored before the band starts, because later mouse moves redraw the band
        // only while a source is known.
        setRelationshipSource(entity);
        entity->setSelected(true);
        startRelationshipRubberBand(entity, scenePos);
        return;
    }

    // The local copy is needed because the member is cleared at once. Ending the pair before
    // createEdge means the next click starts a new pair whether or not the edge is made. The tool
    // itself stays on. Both ends may be the same entity here; createEdge decides what to do with
    // that.
    EntityItem* source = m_relationshipSource;
    setRelationshipSource(nullptr);
    removeRelationshipRubberBand();
    auto* erScene = qobject_cast<ERScene*>(scene);
    if (!erScene) {
        qWarning() << "[Add Relationship] Scene is not ERScene";
    } else if (EdgeItem* edge = erScene->createEdge(source, entity, true)) {
        // The model sync answered the new rows before they carried the edge's id and styled them as
        // plain rows: they take the foreign-key style now, not at the next selection change.
        for (int i = 0; i < entity->attributeCount(); ++i) {
            // Only rows already carrying the new edge's id are linked. If rows 2 and 3 of five
            // have it, the other three are left as they are.
            if (entity->attributeFkEdgeId(i) == edge->id())
                entity->linkAttributeToEdge(i, edge->id());
        }
        // A table relationship starts as one to many; an edge between an entity and a view keeps
        // the cardinalities it was created with.
        if (!edge->isEntityViewEdge()) {
            edge->setStartCard(static_cast<int>(Cardinality::One));
            edge->update();
            edge->setEndCard(static_cast<int>(Cardinality::Many));
            edge->update();
        }
        qCDebug(lcTessvar) << "[Add Relationship] Edge created successfully:" << source->title() << "->"
                           << entity->title();
    } else {
        qWarning() << "[Add Relationship] Failed to create edge between" << source->title() << "and"
                   << entity->title();
    }
    // Reached on success and on failure alike, so the mark of the first click never outlives the
    // pair.
    source->setSelected(false);
}

void MainWindow::startRelationshipRubberBand(EntityItem* source, QPointF scenePos)
{
    // Only one band is tracked, so a leftover must be removed before the pointer is overwritten.
    removeRelationshipRubberBand();
    if (!source || !m_scene)
        return;
    m_rubberBand = new QGraphicsPathItem;
    // Below the default level of 0, so the line does not cover items drawn at that level.
    m_rubberBand->setZValue(-2);
    m_rubberBand->setPen(QPen(QBrush(Qt::blue), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    m_rubberBand->setPath(bandPath(source, scenePos));
    // From here the scene owns the band, and m_rubberBand only refers to it until
    // removeRelationshipRubberBand takes it back.
    m_scene->addItem(m_rubberBand);
}

void MainWindow::updateRelationshipRubberBand(QPointF scenePos)
{
    // Both checks are needed: the band is what gets drawn, and bandPath reads the source without
    // testing it.
    if (m_rubberBand && m_relationshipSource)
        m_rubberBand->setPath(bandPath(m_relationshipSource, scenePos));
}

void MainWindow::removeRelationshipRubberBand()
{
    // May be called at any time and repeatedly; without a band it does nothing. removeItem hands
    // ownership back, and only then may the item be deleted. Resetting the pointer is what makes
    // the next call harmless.
    if (!m_rubberBand)
        return;
    // A scene that cleared itself has already let go of the band.
    if (QGraphicsScene* owner = m_rubberBand->scene())
        owner->removeItem(m_rubberBand);
    delete m_rubberBand;
    m_rubberBand = nullptr;
}

void MainWindow::onSceneMouseMoved(QPointF scenePos)
{
    // Between activating the tool and the first click there is no source, so moves are ignored.
    if (ui->actionAdd_Relationship->isChecked() && m_relationshipSource)
        updateRelationshipRubberBand(scenePos);
}

// ---- Keyboard entries into the current entity ----

void MainWindow::onEditEntityShortcut()
{
    // Without a current entity the shortcut does nothing and gives no message.
    if (m_sync->currentEntity())
        m_sync->currentEntity()->editLastVisibleAttribute();
}

void MainWindow::onNewAttributeShortcut()
{
    if (m_sync->currentEntity())
        m_sync->currentEntity()->requestNewAttribute();
}

void MainWindow::on_actionAdd_Column_triggered()
{
    if (!m_sync->currentEntity()) {
        qCDebug(lcTessvar) << "No entity selected for adding column";
        return;
    }
    m_sync->currentEntity()->requestNewAttribute();
    syncTreeSelectionFromScene();
}

// ---- Window commands ----

void MainWindow::selectAll()
{
    if (!ui->view->scene())
        return;
    // The view's list also contains child items, so only the four diagram item types are selected
    // and an entity's inner parts are left out.
    const QList<QGraphicsItem*> items = ui->view->items();
    for (QGraphicsItem* item : items) {
        const int type = item->type();
        if (type == EntityItem::Type || type == EdgeItem::Type || type == TextItem::Type ||
            type == GroupItem::Type)
            item->setSelected(true);
    }
    // Called once after the loop, when the selection is complete, rather than for each item.
    syncTreeSelectionFromScene();
}

void MainWindow::on_actionSelect_All_triggered()
{
    selectAll();
}

void MainWindow::on_action_Exit_triggered()
{
    // Asks the event loop to return with code 0; this call sends the window no close event.
    QCoreApplication::exit(0);
}

void MainWindow::on_actionShow_Properties_triggered()
{
    // The decision follows the dock's real visibility, not the action's check mark. The text names
    // what the next trigger will do.
    if (ui->dockWidgetExplorer->isVisible()) {
        ui->dockWidgetExplorer->hide();
        ui->actionShow_Properties->setText(QStringLiteral("Show Sidebar"));
    } else {
        ui->dockWidgetExplorer->show();
        ui->actionShow_Properties->setText(QStringLiteral("Hide Sidebar"));
    }
}

void MainWindow::on_dockWidgetExplorer_visibilityChanged(bool visible)
{
    // The check mark follows the dock however it was shown or hidden. setChecked does not emit
    // triggered, so this cannot toggle the dock back.
    ui->actionShow_Properties->setChecked(visible);
}

void MainWindow::on_actionAbout_tessvar_triggered()
{
    // Modal by its form, deleted when closed.
    auto* about = new AboutDialog(this);
    about->show();
}

void MainWindow::showNotImplemented(const QString& feature)
{
    // The feature name serves as the window title. The box lives on the stack, so it must not be
    // needed after runModal returns.
    QMessageBox box(QMessageBox::Information, feature, QStringLiteral("This functionality is not yet implemented."),
                    QMessageBox::Ok, this);
    runModal(box);
}

void MainWindow::on_actionManage_Datasources_triggered()
{
    showNotImplemented(QStringLiteral("Manage Data Sources"));
}

void MainWindow::on_actionGenerate_Script_triggered()
{
    showNotImplemented(QStringLiteral("Generate Script"));
}

void MainWindow::on_actionGenerate_Data_Dictionary_triggered()
{
    showNotImplemented(QStringLiteral("Generate Data Dictionary"));
}
