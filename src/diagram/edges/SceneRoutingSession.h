#pragma once

#include "diagram/routing/RoutingSession.h"

#include <QObject>

class QGraphicsScene;

// The routing session of a scene, held as a child of the scene so that it goes with it: the diagram
// scene makes it with itself, a plain scene on first use. Whatever routes the scene's edges reaches it
// through the scene.
class SceneRoutingSession : public QObject {
    Q_OBJECT

public:
    // The scene's session, made when it has none yet; `scene` is not null.
    static RoutingSession& of(QGraphicsScene* scene);
    // The scene's session, or null when it has none (or there is no scene).
    static RoutingSession* find(const QGraphicsScene* scene);

    RoutingSession& session() { return m_session; }

private:
    explicit SceneRoutingSession(QGraphicsScene* scene);

    RoutingSession m_session;
};
