#pragma once

#include <QColor>
#include <QGraphicsScene>

// The scene behind a style dialog's theme preview: its background brush with a 16-unit grid over it.
class PreviewScene : public QGraphicsScene {
    Q_OBJECT

public:
    explicit PreviewScene(QObject* parent = nullptr);

    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color) { m_gridColor = color; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    QColor m_gridColor = QColor(225, 225, 225);
};
