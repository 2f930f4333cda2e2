// The status bar (file name, alerts, zoom controls), the name-editor dock and the diagram tool buttons.
#include "app/MainWindow.h"

#include "diagram/scene/ERView.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <utility>

// Keeps the form's name widgets in members and builds the status bar in code: file name, alerts,
// zoom. Zoom travels both ways: the slider runs setViewZoom, which scales the view, and
// sliderSetZoom brings a scale back to the slider and its label. The flags m_zoomFromSlider and
// m_sliderFromView are each raised for one direction, so that the other does not answer with an
// echo. The fit and reset actions must be in place before the setup, since the buttons take them
// over here.
void MainWindow::setupStatusBar()
{
    // 1. The name-editor dock: fixed across the top, without a title bar.
    QDockWidget* dock = ui->dockWidgetPrjModDiag;
    // Qt shows its own title bar unless another widget replaces it, so an empty one of height zero
    // hides it. Passing nullptr would bring the standard bar back.
    auto* emptyTitle = new QWidget(dock);
    emptyTitle->setFixedHeight(0);
    dock->setTitleBarWidget(emptyTitle);
    // Without these features the dock cannot be closed, moved or floated by the user.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::TopDockWidgetArea);
    dock->setFloating(false);
    dock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dock->show();

    // 2, 3. The name editors and the dialect combo.
    m_projectNameEdit = ui->editProjectName;
    m_modelNameEdit = ui->editModelName;
    m_diagramNameEdit = ui->editDiagramName;
    m_dialectCombo = ui->comboBoxDatabase;
    // editingFinished comes on Return or when the field loses focus, so a name is applied once and
    // not at each key.
    connect(m_projectNameEdit, &QLineEdit::editingFinished, this, &MainWindow::onProjectNameEditingFinished);
    connect(m_modelNameEdit, &QLineEdit::editingFinished, this, &MainWindow::onModelNameEditingFinished);
    connect(m_diagramNameEdit, &QLineEdit::editingFinished, this, &MainWindow::onDiagramNameEditingFinished);

    QStatusBar* bar = ui->statusbar;

    // 4, 5. The file name.
    m_filenameFrame = new QFrame(bar);
    m_filenameFrame->setObjectName(QStringLiteral("filenameFrame"));
    auto* fileLayout = new QHBoxLayout(m_filenameFrame);
    fileLayout->setContentsMargins(5, 2, 5, 2);
    m_fileNameLabel = new QLabel(m_filenameFrame);
    m_fileNameLabel->setObjectName(QStringLiteral("labelFileName"));
    // A file name is outside text: never rich text.
    m_fileNameLabel->setTextFormat(Qt::PlainText);
    m_fileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fileNameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_fileNameLabel->setMinimumWidth(80);
    m_fileNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fileLayout->addWidget(m_fileNameLabel);
    // Stretch 1 gives the file name the width that the other frames leave. Widgets added with
    // addWidget can be covered by a temporary message, those added with addPermanentWidget cannot.
    bar->addWidget(m_filenameFrame, 1);
    setFilePathDisplay(QString());

    // 6. The alerts button: greyed, never enabled.
    m_alertsFrame = new QFrame(bar);
    m_alertsFrame->setObjectName(QStringLiteral("alertsFrame"));
    auto* alertsLayout = new QHBoxLayout(m_alertsFrame);
    alertsLayout->setContentsMargins(5, 2, 5, 2);
    m_alertsButton = new QToolButton(bar);
    m_alertsButton->setObjectName(QStringLiteral("buttonAlerts"));
    m_alertsButton->setAutoRaise(true);
    m_alertsButton->setIcon(QIcon(QStringLiteral(":/images/resources/images/notification.png")));
    m_alertsButton->setEnabled(false);
    alertsLayout->addWidget(m_alertsButton);
    bar->addPermanentWidget(m_alertsFrame, 0);

    // 7. Zoom controls.
    m_zoomFrame = new QFrame(bar);
    m_zoomFrame->setObjectName(QStringLiteral("zoomFrame"));
    m_zoomFrame->setMinimumWidth(248);
    auto* zoomLayout = new QHBoxLayout(m_zoomFrame);
    zoomLayout->setContentsMargins(5, 2, 5, 2);
    zoomLayout->setSpacing(4);
    m_fitAllButton = new QToolButton(m_zoomFrame);
    m_fitAllButton->setObjectName(QStringLiteral("buttonFitAll"));
    m_fitAllButton->setAutoRaise(true);
    m_fitAllButton->setIconSize(QSize(16, 16));
    m_fitAllButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The default action supplies icon, text, tooltip and enabled state and is triggered by a
    // click, so the button needs no connection of its own.
    m_fitAllButton->setDefaultAction(m_fitAllAction);
    m_zoomResetButton = new QToolButton(m_zoomFrame);
    m_zoomResetButton->setObjectName(QStringLiteral("buttonZoomReset"));
    m_zoomResetButton->setAutoRaise(true);
    m_zoomResetButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_zoomResetButton->setDefaultAction(m_resetZoomAction);
    m_zoomSlider = new QSlider(Qt::Horizontal, m_zoomFrame);
    // The slider counts in percent: 10 to 400 stands for view scales from 0.1 to 4.0.
    m_zoomSlider->setRange(10, 400);
    // Set before valueChanged is connected below, so the starting value does not run setViewZoom.
    m_zoomSlider->setValue(100);
    m_zoomSlider->setSingleStep(10);
    m_zoomSlider->setPageStep(10);
    m_zoomSlider->setTickInterval(10);
    m_zoomSlider->setMinimumWidth(90);
    m_zoomSlider->setToolTip(QStringLiteral("Zoom 100%"));
    m_zoomPercentLabel = new QLabel(QStringLiteral("100%"), m_zoomFrame);
    m_zoomPercentLabel->setObjectName(QStringLiteral("labelZoomPercent"));
    m_zoomPercentLabel->setMinimumWidth(40);
    m_zoomPercentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoomLayout->addWidget(m_fitAllButton);
    zoomLayout->addWidget(m_zoomResetButton);
    zoomLayout->addWidget(m_zoomSlider, 1);
    zoomLayout->addWidget(m_zoomPercentLabel);
    bar->addPermanentWidget(m_zoomFrame, 0);

    // 8, 9.
    connect(m_zoomSlider, SIGNAL(valueChanged(int)), this, SLOT(setViewZoom(int)));
    bar->show();
}

void MainWindow::setViewZoom(int value)
{
    if (m_zoomPercentLabel)
        m_zoomPercentLabel->setText(QStringLiteral("%1%").arg(value));
    m_zoomSlider->setToolTip(QStringLiteral("Zoom %1%").arg(value));
    // While sliderSetZoom moves the slider, the view already has its scale. Sending the whole
    // percent back would coarsen it: 1.234 would become 1.23.
    if (m_sliderFromView)
        return;
    const QScopedValueRollback<bool> guard(m_zoomFromSlider, true);
    // The divisor is a double on purpose of the result: 150 gives 1.5, where whole-number division
    // would give 1.
    ui->view->setZoom(value / 100.0);
}

void MainWindow::sliderSetZoom(double value)
{
    // Rounding matters because a product can fall just short: 0.29 * 100.0 is slightly below 29
    // and a bare cast would give 28.
    const int percent = static_cast<int>(std::round(value * 100.0));
    if (m_zoomPercentLabel)
        m_zoomPercentLabel->setText(QStringLiteral("%1%").arg(percent));
    if (!m_zoomSlider)
        return;
    m_zoomSlider->setToolTip(QStringLiteral("Zoom %1%").arg(percent));
    // The change started at the slider, which already stands where the user put it; only the texts
    // needed to follow.
    if (m_zoomFromSlider)
        return;
    const QScopedValueRollback<bool> guard(m_sliderFromView, true);
    // This emits valueChanged when the value differs, and setViewZoom then sees the flag and
    // leaves the view alone. QSlider clamps to its range, so a larger scale moves the handle only
    // to its end.
    m_zoomSlider->setValue(percent);
}

void MainWindow::setFilePathDisplay(const QString& path)
{
    // The label shows just the name, such as "shop.json", while the tooltip carries the full path.
    const QString shown = path.isEmpty() ? QStringLiteral("No file") : QFileInfo(path).fileName();
    const QString tip = path.isEmpty() ? QStringLiteral("No file") : path;
    if (m_fileNameLabel) {
        m_fileNameLabel->setText(shown);
        m_fileNameLabel->setToolTip(tip);
    }
    if (m_filenameFrame)
        m_filenameFrame->setToolTip(tip);
}

void MainWindow::setupDiagramToolButtons()
{
    QSize iconSize(16, 16);
    // The toolbar's size is used only when both sides are positive; otherwise 16 by 16 stays.
    if (ui->toolBar && ui->toolBar->iconSize().width() > 0 && ui->toolBar->iconSize().height() > 0)
        iconSize = ui->toolBar->iconSize();
    const std::pair<QToolButton*, QAction*> pairs[] = {
        {ui->toolButtonAddTable, ui->actionAdd_Table},
        {ui->toolButtonAddView, ui->actionAdd_View},
        {ui->toolButtonAddRelationship, ui->actionAdd_Relationship},
        {ui->toolButtonAddColumn, ui->actionAdd_Column},
        {ui->toolButtonAddText, ui->actionAdd_Text},
        {ui->toolButtonAddGroup, ui->actionAdd_Group},
        {ui->toolButtonEntityColors, ui->actionEntity_Colors},
    };
    for (const auto& [button, action] : pairs) {
        if (!button || !action)
            continue;
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // Without a focus policy a click does not take the keyboard away from the view or from a
        // field being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(iconSize);
    }
}
