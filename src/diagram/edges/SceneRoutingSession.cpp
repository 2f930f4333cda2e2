/*
 * Finds a scene's routing session through a holder among the scene's direct children; of() creates
 * the holder as such a child when there is none, so later calls reach the same session.
 */
#include "diagram/edges/SceneRoutingSession.h"

#include <QGraphicsScene>

SceneRoutingSession::SceneRoutingSession(QGraphicsScene* scene) : QObject(scene) {}

RoutingSession& SceneRoutingSession::of(QGraphicsScene* scene)
{
    if (RoutingSession* session = find(scene))
        return *session;
    return (new SceneRoutingSession(scene))->session();
}

RoutingSession* SceneRoutingSession::find(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    auto* holder = scene->findChild<SceneRoutingSession*>(QString(), Qt::FindDirectChildrenOnly);
    return holder ? &holder->session() : nullptr;
}
