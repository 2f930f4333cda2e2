#include "dialogs/EntityColorPreviewWidget.h"

#include "dialogs/EntityPreviewItem.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const int kGridStep = 20;
const int kInset = 35;

} // namespace

EntityColorPreviewWidget::EntityColorPreviewWidget(QWidget* parent) : QWidget(parent)
{
    m_scheme.background = QColor(QStringLiteral("#F7F7F7"));
    m_scheme.header = QColor(QStringLiteral("#ECECEC"));
    m_scheme.border = QColor(QStringLiteral("#2E2E2E"));
    m_scheme.text = QColor(QStringLiteral("#111111"));
    setMinimumHeight(220);
    setAutoFillBackground(true);
}

EntityColorPreviewWidget::~EntityColorPreviewWidget() = default;

void EntityColorPreviewWidget::setScheme(const EntityColorScheme& scheme)
{
    m_scheme = scheme;
    update();
}

QSize EntityColorPreviewWidget::sizeHint() const
{
    return QSize(320, 260);
}

QSize EntityColorPreviewWidget::minimumSizeHint() const
{
    return QSize(260, 220);
}

void EntityColorPreviewWidget::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), palette().window());

    painter.setPen(QPen(QColor(225, 225, 225), 1));
    for (int x = 0; x < w; x += kGridStep)
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    for (int y = 0; y < h; y += kGridStep)
        painter.drawLine(QPointF(0, y), QPointF(w, y));

    // Title and rows belong to the sample: a widget too small for it shows the grid alone.
    if (w - 2 * kInset < 180 || h - 2 * kInset < 120)
        return;

    const QRectF box(kInset, kInset, w - 2 * kInset, h - 2 * kInset);
    const QPen borderPen(m_scheme.border, 2);
    painter.setPen(borderPen);
    painter.setBrush(m_scheme.background);
    painter.drawRoundedRect(box, 10, 10);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    const QRectF header(kInset, kInset, w - 2 * kInset, 38);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(header, m_scheme.header);
    painter.restore();
    painter.setPen(borderPen);
    painter.drawLine(QPointF(kInset, 72), QPointF(w - 36, 72));

    painter.setPen(m_scheme.text);
    QFont titleFont = font();
    titleFont.setWeight(QFont::Bold);
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
    painter.setFont(titleFont);
    painter.drawText(header, Qt::AlignCenter, QStringLiteral("customer"));

    QFont base = font();
    base.setWeight(QFont::Normal);
    base.setStyle(QFont::StyleNormal);
    QFont keyFont = base;
    keyFont.setWeight(QFont::Bold);
    QFont typeFont = base;
    typeFont.setItalic(true);
    int y = 83;
    bool first = true;
    for (const PreviewSampleRow& row : kPreviewSampleRows) {
        painter.setFont(first ? keyFont : base);
        painter.drawText(QRectF(47, y, w - 184, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(row.name));
        painter.setFont(typeFont);
        painter.drawText(QRectF(w - 137, y, 90, 24), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(row.type));
        y += 24;
        first = false;
    }
}
