#pragma once

#include <QGraphicsScene>
#include <QPointer>

// Switches a scene's item index off for its lifetime and rebuilds it once at the end: routing a line whose
// path spans much of the scene would otherwise refile it in every cell of the index, over and over.
class QuietItemIndex {
public:
    explicit QuietItemIndex(QGraphicsScene* scene);
    ~QuietItemIndex();

    QuietItemIndex(const QuietItemIndex&) = delete;
    QuietItemIndex& operator=(const QuietItemIndex&) = delete;

private:
    QPointer<QGraphicsScene> m_scene;
    QGraphicsScene::ItemIndexMethod m_method;
};
