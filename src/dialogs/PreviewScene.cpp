#include "dialogs/PreviewScene.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QVector>

#include <cmath>

namespace {
const int kGridStep = 16;
} // namespace

PreviewScene::PreviewScene(QObject* parent) : QGraphicsScene(parent) {}

void PreviewScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, backgroundBrush());
    painter->setPen(QPen(QBrush(m_gridColor), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    QVector<QLine> lines;
    const int top = int(rect.top());
    const int bottom = int(rect.top() + rect.height());
    const int left = int(rect.left());
    const int right = int(rect.left() + rect.width());
    const int x0 = int(std::floor(rect.left() / kGridStep)) * kGridStep;
    for (int x = x0; x < rect.left() + rect.width(); x += kGridStep)
        lines.append(QLine(x, top, x, bottom));
    const int y0 = int(std::floor(rect.top() / kGridStep)) * kGridStep;
    for (int y = y0; y < rect.top() + rect.height(); y += kGridStep)
        lines.append(QLine(left, y, right, y));
    painter->drawLines(lines);
}
