/*
 * Turns a scene's item index off at construction and puts the remembered method back at
 * destruction, unless the scene died first.
 */
#include "diagram/scene/QuietItemIndex.h"

QuietItemIndex::QuietItemIndex(QGraphicsScene* scene)
    : m_scene(scene), m_method(scene ? scene->itemIndexMethod() : QGraphicsScene::NoIndex)
{
    if (m_scene && m_method != QGraphicsScene::NoIndex)
        m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
}

QuietItemIndex::~QuietItemIndex()
{
    if (m_scene && m_method != QGraphicsScene::NoIndex)
        m_scene->setItemIndexMethod(m_method);
}
