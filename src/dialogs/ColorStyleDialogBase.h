#pragma once

#include "diagram/style/ApplyTarget.h"
#include "dialogs/ColorFieldRow.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <deque>
#include <initializer_list>

class PreviewScene;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGraphicsItem;
class QGraphicsView;
class QLabel;
class QRegularExpressionValidator;

// The widgets that every style dialog's form has, by their role.
struct StyleDialogForm {
    QBoxLayout* mainColumns = nullptr;    // fields, then previews
    QBoxLayout* previewColumns = nullptr; // light preview, then dark
    QBoxLayout* lightPreview = nullptr;   // caption, then view
    QBoxLayout* darkPreview = nullptr;
    QComboBox* applyTo = nullptr;
    QCheckBox* useForNew = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* cancel = nullptr;
};

// What the three colour style dialogs share: the form's chrome and its OK/Apply/Cancel road, the hex colour
// rows with their validators, the guard against re-entry, the light and dark preview scenes with their
// fitting, and the validity check of OK and Apply. Each dialog supplies its preview refresh, what it sends,
// and, when it has one, the extra step after a row change.
class ColorStyleDialogBase : public QDialog {
    Q_OBJECT

public:
    // The row of the apply-to list: an ApplyTarget value.
    void setApplyTarget(int target);
    void setUseForNew(bool on);

protected:
    explicit ColorStyleDialogBase(QWidget* parent);

    // The dialog's preview refresh after a row change; the extra step runs before it (none by default).
    virtual void refreshAfterRowChange() = 0;
    virtual void afterRowChange() {}
    // Sends the fields' value; called by OK and Apply once every row holds a valid colour.
    virtual void emitApply(ApplyTarget target, bool useForNew) = 0;

    // Modal without a help button, the layouts' stretches, bold `headings`, and OK, Apply and Cancel.
    void setUpForm(const StyleDialogForm& form, std::initializer_list<QLabel*> headings);

    // Adds a colour row: the pick button's look, a hex validator and placeholder of the row's format, and
    // the handlers of picking and typing.
    void addColorRow(const ColorFieldRow& row, const QString& pickTitle);
    // The rows' colours in the order they were added; invalid where a field does not parse.
    QList<QColor> rowColors() const;
    // Shows `colors` in the rows, in the order they were added, without reacting to it; then refreshes.
    void showRowColors(const QList<QColor>& colors);

    // Creates both preview scenes with the theme colour sets, places the items and sets up both views.
    void setUpPreviews(QGraphicsView* lightView, QGraphicsView* darkView, const QRectF& sceneRect,
                       QGraphicsItem* lightItem, QGraphicsItem* darkItem, const QPointF& itemPos);
    void fitPreviews();

    // True when every row holds a valid colour; otherwise the "Invalid colors" warning is shown.
    bool rowsValidOrWarn();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    bool m_updatingFields = false;
    PreviewScene* m_lightScene = nullptr;
    PreviewScene* m_darkScene = nullptr;

private:
    // Emits the fields' value when every row is valid; false (after the warning) otherwise.
    bool applyIfValid();
    // Translation in the concrete dialog's own context.
    QString trDialog(const char* text) const;
    // Flat eyedropper look, icon and tool tip of a pick button.
    void stylePickButton(QPushButton* button);
    QColor parseHexColor(const ColorFieldRow& row) const;
    void setRowColor(ColorFieldRow& row, const QColor& color);
    void updateSwatch(QFrame* swatch, const QColor& color);
    bool pickRowColor(ColorFieldRow& row, const QString& title);
    QRegularExpressionValidator* hexValidator(QColor::NameFormat format);

    StyleDialogForm m_form;
    // A deque: the rows' handlers keep references to them.
    std::deque<ColorFieldRow> m_rows;
    QRegularExpressionValidator* m_rgbValidator = nullptr;
    QRegularExpressionValidator* m_argbValidator = nullptr;
    QPointer<QGraphicsView> m_lightView;
    QPointer<QGraphicsView> m_darkView;
};
