#pragma once

#include "diagram/style/ApplyTarget.h"
#include "dialogs/ColorFieldRow.h"

#include <QDialog>
#include <QPointer>

#include <initializer_list>

class PreviewScene;
class QGraphicsItem;
class QGraphicsView;
class QRegularExpressionValidator;

// What the three colour style dialogs share: the hex colour rows with their validators, the guard against
// re-entry, the light and dark preview scenes with their fitting, and the validity check of OK and Apply.
// Each dialog supplies its preview refresh and, when it has one, the extra step after a row change.
class ColorStyleDialogBase : public QDialog {
    Q_OBJECT

protected:
    explicit ColorStyleDialogBase(QWidget* parent);

    // The dialog's preview refresh after a row change; the extra step runs before it (none by default).
    virtual void refreshAfterRowChange() = 0;
    virtual void afterRowChange() {}

    // Flat eyedropper look, icon and tool tip of a pick button.
    void stylePickButton(QPushButton* button);
    // One validator of `digits` hex digits after an optional #, owned by the dialog and shared by its fields.
    QRegularExpressionValidator* makeHexValidator(int digits);
    void setHexInput(QLineEdit* edit, QRegularExpressionValidator* validator, const QString& placeholder);

    QColor parseHexColor(const ColorFieldRow& row) const;
    void setRowColor(ColorFieldRow& row, const QColor& color);
    void updateSwatch(QFrame* swatch, const QColor& color);
    bool pickRowColor(ColorFieldRow& row, const QString& title);
    // The row must live as long as the dialog: its handlers keep a reference to it.
    void connectColorRow(ColorFieldRow& row, const QString& title);

    // Creates both preview scenes with the theme colour sets, places the items and sets up both views.
    void setUpPreviews(QGraphicsView* lightView, QGraphicsView* darkView, const QRectF& sceneRect,
                       QGraphicsItem* lightItem, QGraphicsItem* darkItem, const QPointF& itemPos);
    void fitPreviews();

    // True when every colour is valid; otherwise the "Invalid colors" warning is shown.
    bool colorsValidOrWarn(std::initializer_list<QColor> colors);
    // The apply-to combo index as a target: 0..3 as is, anything else (no current item) AllInDiagram.
    static ApplyTarget applyTargetFromIndex(int index);

    // Translation in the concrete dialog's own context.
    QString trDialog(const char* text) const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    bool m_updatingFields = false;
    PreviewScene* m_lightScene = nullptr;
    PreviewScene* m_darkScene = nullptr;

private:
    QPointer<QGraphicsView> m_lightView;
    QPointer<QGraphicsView> m_darkView;
};
