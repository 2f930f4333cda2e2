#include "dialogs/ColorStyleDialogBase.h"

#include "diagram/style/ThemeManager.h"
#include "dialogs/PreviewScene.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const char* const kPickIcon = ":/images/resources/images/pick-color.png";
const char* const kPickButtonStyle =
    "QPushButton { padding: 2px; min-width: 24px; max-width: 24px; min-height: 24px; max-height: 24px;}";
const char* const kSwatchStyle =
    "QFrame { background-color: rgba(%1, %2, %3, %4); border: 1px solid #9AA0A6; border-radius: 4px;}";
const char* const kLightViewStyle = "QGraphicsView { background: #FFFFFF; border: 1px solid #D4D4D4; }";
const char* const kDarkViewStyle = "QGraphicsView { background: #1A1A1A; border: 1px solid #3C3F41; }";
} // namespace

ColorStyleDialogBase::ColorStyleDialogBase(QWidget* parent) : QDialog(parent) {}

QString ColorStyleDialogBase::trDialog(const char* text) const
{
    return QCoreApplication::translate(metaObject()->className(), text);
}

void ColorStyleDialogBase::stylePickButton(QPushButton* button)
{
    if (!button)
        return;
    button->setText(QString());
    button->setIcon(QIcon(QString::fromLatin1(kPickIcon)));
    button->setIconSize(QSize(16, 16));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(kPickButtonStyle));
    button->setToolTip(trDialog("Pick color"));
}

QRegularExpressionValidator* ColorStyleDialogBase::makeHexValidator(int digits)
{
    const QRegularExpression pattern(QStringLiteral("^#?[0-9A-Fa-f]{0,%1}$").arg(digits));
    return new QRegularExpressionValidator(pattern, this);
}

void ColorStyleDialogBase::setHexInput(QLineEdit* edit, QRegularExpressionValidator* validator,
                                       const QString& placeholder)
{
    if (!edit)
        return;
    edit->setValidator(validator);
    edit->setPlaceholderText(placeholder);
}

QColor ColorStyleDialogBase::parseHexColor(const ColorFieldRow& row) const
{
    QString text = row.hexEdit ? row.hexEdit->text().trimmed() : QString();
    if (text.isEmpty())
        return QColor();
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    QColor color = QColor::fromString(text);
    if (color.isValid() && row.rememberedAlpha && *row.rememberedAlpha >= 0 && *row.rememberedAlpha < 255 &&
        text.size() == 7)
        color.setAlpha(*row.rememberedAlpha);
    return color;
}

void ColorStyleDialogBase::setRowColor(ColorFieldRow& row, const QColor& color)
{
    if (!color.isValid() || !row.hexEdit)
        return;
    if (row.rememberedAlpha)
        *row.rememberedAlpha = color.alpha();
    const bool wasBlocked = row.hexEdit->blockSignals(true);
    row.hexEdit->setText(color.name(row.format).toUpper());
    row.hexEdit->blockSignals(wasBlocked);
    updateSwatch(row.swatch, color);
}

void ColorStyleDialogBase::updateSwatch(QFrame* swatch, const QColor& color)
{
    if (!swatch || !color.isValid())
        return;
    swatch->setStyleSheet(QString::fromLatin1(kSwatchStyle)
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha()));
}

bool ColorStyleDialogBase::pickRowColor(ColorFieldRow& row, const QString& title)
{
    const QColor current = parseHexColor(row);
    const QColor initial = current.isValid() ? current : QColor(Qt::white);
    const QColor chosen = QColorDialog::getColor(initial, this, title, QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid())
        return false;
    setRowColor(row, chosen);
    refreshAfterRowChange();
    return true;
}

void ColorStyleDialogBase::connectColorRow(ColorFieldRow& row, const QString& title)
{
    if (row.pickButton) {
        connect(row.pickButton, &QPushButton::clicked, this, [this, &row, title]() {
            if (pickRowColor(row, title))
                afterRowChange();
        });
    }
    if (!row.hexEdit)
        return;
    connect(row.hexEdit, &QLineEdit::editingFinished, this, [this, &row]() {
        const QColor color = parseHexColor(row);
        if (!color.isValid())
            return;
        setRowColor(row, color);
        afterRowChange();
        refreshAfterRowChange();
    });
    connect(row.hexEdit, &QLineEdit::textChanged, this, [this, &row]() {
        if (m_updatingFields)
            return;
        const QColor color = parseHexColor(row);
        if (!color.isValid())
            return;
        updateSwatch(row.swatch, color);
        afterRowChange();
        refreshAfterRowChange();
    });
}

void ColorStyleDialogBase::setUpPreviews(QGraphicsView* lightView, QGraphicsView* darkView,
                                         const QRectF& sceneRect, QGraphicsItem* lightItem,
                                         QGraphicsItem* darkItem, const QPointF& itemPos)
{
    const ThemeColors light = ThemeManager::lightColors();
    const ThemeColors dark = ThemeManager::darkColors();
    const struct {
        PreviewScene** scene;
        const ThemeColors& colors;
        QGraphicsItem* item;
    } scenes[] = {{&m_lightScene, light, lightItem}, {&m_darkScene, dark, darkItem}};
    for (const auto& entry : scenes) {
        auto* scene = new PreviewScene(this);
        scene->setSceneRect(sceneRect);
        scene->setBackgroundBrush(QBrush(entry.colors.background));
        scene->setGridColor(entry.colors.grid);
        if (entry.item) {
            entry.item->setPos(itemPos);
            scene->addItem(entry.item);
        }
        *entry.scene = scene;
    }

    m_lightView = lightView;
    m_darkView = darkView;
    const struct {
        QGraphicsView* view;
        PreviewScene* scene;
        const char* style;
    } views[] = {{lightView, m_lightScene, kLightViewStyle}, {darkView, m_darkScene, kDarkViewStyle}};
    for (const auto& entry : views) {
        if (!entry.view)
            continue;
        entry.view->setScene(entry.scene);
        entry.view->setRenderHint(QPainter::Antialiasing, true);
        entry.view->setInteractive(false);
        entry.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        entry.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        entry.view->setAlignment(Qt::AlignCenter);
        entry.view->setStyleSheet(QString::fromLatin1(entry.style));
        entry.view->viewport()->setAutoFillBackground(true);
    }
}

void ColorStyleDialogBase::fitPreviews()
{
    if (m_lightScene && m_lightView)
        m_lightView->fitInView(m_lightScene->sceneRect(), Qt::KeepAspectRatio);
    if (m_darkScene && m_darkView)
        m_darkView->fitInView(m_darkScene->sceneRect(), Qt::KeepAspectRatio);
}

bool ColorStyleDialogBase::colorsValidOrWarn(std::initializer_list<QColor> colors)
{
    for (const QColor& color : colors) {
        if (!color.isValid()) {
            QMessageBox::warning(this, trDialog("Invalid colors"),
                                 trDialog("Please enter valid hex colors for all fields."), QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

ApplyTarget ColorStyleDialogBase::applyTargetFromIndex(int index)
{
    return index >= 0 && index <= 3 ? ApplyTarget(index) : ApplyTarget::AllInDiagram;
}

void ColorStyleDialogBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitPreviews();
}

void ColorStyleDialogBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitPreviews();
}
