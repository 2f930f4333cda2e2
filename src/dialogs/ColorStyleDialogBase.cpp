/*
 * Runs the common part of the style dialogs: colour rows with hex field, swatch and eyedropper, a
 * light and a dark preview, and the OK, Apply and Cancel buttons. A valid colour, typed or picked,
 * updates its row and then calls both afterRowChange() and refreshAfterRowChange();
 * showRowColors() fills the rows from outside and calls only the second. OK and Apply check every
 * row before emitApply() gets the target. The hex text, with the remembered alpha, is what the
 * colours are read back from.
 */
#include "dialogs/ColorStyleDialogBase.h"

#include "diagram/style/ThemeManager.h"
#include "dialogs/PreviewScene.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QIcon>
#include <QLabel>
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

// The apply-to combo index as a target: 0..3 as is, anything else (no current item) AllInDiagram.
ApplyTarget applyTargetFromIndex(int index)
{
    return index >= 0 && index <= 3 ? ApplyTarget(index) : ApplyTarget::AllInDiagram;
}

} // namespace

ColorStyleDialogBase::ColorStyleDialogBase(QWidget* parent) : QDialog(parent) {}

void ColorStyleDialogBase::setApplyTarget(int target)
{
    // Nothing is remembered for later: without a combo in m_form the target is dropped.
    if (m_form.applyTo)
        m_form.applyTo->setCurrentIndex(target);
}

void ColorStyleDialogBase::setUseForNew(bool on)
{
    if (m_form.useForNew)
        m_form.useForNew->setChecked(on);
}

void ColorStyleDialogBase::setUpForm(const StyleDialogForm& form, std::initializer_list<QLabel*> headings)
{
    // applyIfValid() reads the combo and the check box from this copy without a null test, so the
    // form has to supply both.
    m_form = form;
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    for (QLabel* label : headings) {
        QFont font = label->font();
        font.setWeight(QFont::Bold);
        label->setFont(font);
    }

    // Column 0 keeps its natural width and column 1 takes the spare width; the two preview columns
    // share theirs equally.
    form.mainColumns->setStretch(0, 0);
    form.mainColumns->setStretch(1, 1);
    form.previewColumns->setStretch(0, 1);
    form.previewColumns->setStretch(1, 1);
    form.lightPreview->setStretch(1, 1);
    form.darkPreview->setStretch(1, 1);

    // OK closes only after a successful apply, so an invalid field leaves the dialog open. Apply
    // takes the same path but never closes.
    connect(form.ok, &QPushButton::clicked, this, [this] {
        if (applyIfValid())
            accept();
    });
    connect(form.apply, &QPushButton::clicked, this, &ColorStyleDialogBase::applyIfValid);
    connect(form.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ColorStyleDialogBase::applyIfValid()
{
    if (!rowsValidOrWarn())
        return false;
    emitApply(applyTargetFromIndex(m_form.applyTo->currentIndex()), m_form.useForNew->isChecked());
    return true;
}

void ColorStyleDialogBase::addColorRow(const ColorFieldRow& row, const QString& pickTitle)
{
    m_rows.push_back(row);
    // The handlers below hold a reference to this stored element, not to `row`. m_rows therefore
    // needs a container whose push_back leaves earlier elements in place, as std::deque does.
    ColorFieldRow& added = m_rows.back();
    if (added.pickButton) {
        stylePickButton(added.pickButton);
        connect(added.pickButton, &QPushButton::clicked, this, [this, &added, pickTitle]() {
            // On true, pickRowColor() has already called refreshAfterRowChange(), so the two calls
            // come in the reverse order of the typing handlers.
            if (pickRowColor(added, pickTitle))
                afterRowChange();
        });
    }
    if (!added.hexEdit)
        return;
    added.hexEdit->setValidator(hexValidator(added.format));
    added.hexEdit->setPlaceholderText(added.format == QColor::HexArgb ? QStringLiteral("#AARRGGBB")
                                                                      : QStringLiteral("#RRGGBB"));
    // Once editing ends, the text is rewritten in full: "F00" in a HexRgb row is read as #F00 and
    // becomes "#FF0000". Text that is no colour stays as typed.
    connect(added.hexEdit, &QLineEdit::editingFinished, this, [this, &added]() {
        const QColor color = parseHexColor(added);
        if (!color.isValid())
            return;
        setRowColor(added, color);
        afterRowChange();
        refreshAfterRowChange();
    });
    // While typing, only the swatch follows; rewriting the text here would disturb the cursor.
    // Short forms count already: on the way to #FF8800, "#FF8" shows as #FFFF88.
    connect(added.hexEdit, &QLineEdit::textChanged, this, [this, &added]() {
        if (m_updatingFields)
            return;
        const QColor color = parseHexColor(added);
        if (!color.isValid())
            return;
        updateSwatch(added.swatch, color);
        afterRowChange();
        refreshAfterRowChange();
    });
}

// One entry per row, in the order added. An empty or unreadable field gives an invalid colour in
// its place, so the indexes still match the rows.
QList<QColor> ColorStyleDialogBase::rowColors() const
{
    QList<QColor> colors;
    for (const ColorFieldRow& row : m_rows)
        colors.append(parseHexColor(row));
    return colors;
}

// Surplus colours or rows are ignored, and an invalid colour leaves its row as it was. The refresh
// runs once, after the last row.
void ColorStyleDialogBase::showRowColors(const QList<QColor>& colors)
{
    m_updatingFields = true;
    for (size_t i = 0; i < m_rows.size() && i < size_t(colors.size()); ++i)
        setRowColor(m_rows[i], colors.at(qsizetype(i)));
    m_updatingFields = false;
    refreshAfterRowChange();
}

QRegularExpressionValidator* ColorStyleDialogBase::hexValidator(QColor::NameFormat format)
{
    const bool withAlpha = format == QColor::HexArgb;
    // A reference to the member pointer, so that the validator made below is kept for the next row
    // of the same kind.
    QRegularExpressionValidator*& validator = withAlpha ? m_argbValidator : m_rgbValidator;
    if (!validator) {
        // Partial input passes too, such as an empty field or "#1A"; whether the text is a whole
        // colour is left to parseHexColor().
        const QRegularExpression pattern(QStringLiteral("^#?[0-9A-Fa-f]{0,%1}$").arg(withAlpha ? 8 : 6));
        validator = new QRegularExpressionValidator(pattern, this);
    }
    return validator;
}

QString ColorStyleDialogBase::trDialog(const char* text) const
{
    // metaObject() is virtual, so the context is the run-time class: each dialog with its own
    // Q_OBJECT needs these texts under its own name.
    return QCoreApplication::translate(metaObject()->className(), text);
}

void ColorStyleDialogBase::stylePickButton(QPushButton* button)
{
    button->setText(QString());
    button->setIcon(QIcon(QString::fromLatin1(kPickIcon)));
    button->setIconSize(QSize(16, 16));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(kPickButtonStyle));
    button->setToolTip(trDialog("Pick color"));
}

QColor ColorStyleDialogBase::parseHexColor(const ColorFieldRow& row) const
{
    QString text = row.hexEdit ? row.hexEdit->text().trimmed() : QString();
    if (text.isEmpty())
        return QColor();
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    QColor color = QColor::fromString(text);
    // Length 7 is "#" and six digits, which carry no alpha. With 90 remembered, "#FAFAFA" gets
    // alpha 90, while "#FFFAFAFA" keeps the 255 it spells out.
    if (color.isValid() && row.rememberedAlpha && *row.rememberedAlpha >= 0 && *row.rememberedAlpha < 255 &&
        text.size() == 7)
        color.setAlpha(*row.rememberedAlpha);
    return color;
}

void ColorStyleDialogBase::setRowColor(ColorFieldRow& row, const QColor& color)
{
    if (!color.isValid() || !row.hexEdit)
        return;
    // HexRgb text cannot show the alpha, so it is stored here for parseHexColor() to put back.
    if (row.rememberedAlpha)
        *row.rememberedAlpha = color.alpha();
    // Blocked so that setText() does not run the textChanged handler; the swatch is then updated
    // by hand. Restoring the earlier state keeps a caller's own block in force.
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
    // An invalid colour means the picker was cancelled; the row stays untouched.
    if (!chosen.isValid())
        return false;
    setRowColor(row, chosen);
    refreshAfterRowChange();
    return true;
}

void ColorStyleDialogBase::setUpPreviews(QGraphicsView* lightView, QGraphicsView* darkView,
                                         const QRectF& sceneRect, QGraphicsItem* lightItem,
                                         QGraphicsItem* darkItem, const QPointF& itemPos)
{
    // Named locals, because the table below holds references to them.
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
            // The scene takes ownership of the item, and the dialog owns the scene.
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
        // With bars shown as needed, fitPreviews() could change the very viewport it has just
        // fitted to.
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

// Stops at the first bad row, so one warning appears however many fields are wrong. A row without
// a hex field parses as invalid and would block every apply.
bool ColorStyleDialogBase::rowsValidOrWarn()
{
    for (const ColorFieldRow& row : m_rows) {
        if (!parseHexColor(row).isValid()) {
            QMessageBox::warning(this, trDialog("Invalid colors"),
                                 trDialog("Please enter valid hex colors for all fields."), QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

// The views get their real size from the layout, so the fit is done on showing and again on each
// resize.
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
