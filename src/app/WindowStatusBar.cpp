// The status bar: file name, alerts and zoom controls.
#include "app/WindowStatusBar.h"

#include "diagram/scene/ERView.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>

// The window is the parent, so this object is destroyed with it. The actions are made here, before
// any widget of the bar, because setupStatusBar() hands two of them to its buttons.
WindowStatusBar::WindowStatusBar(QStatusBar* bar, ERView* view, QWidget* window)
    : QObject(window), m_bar(bar), m_view(view)
{
    // Zoom actions, on the window and on the view.
    auto* zoomInAction = new QAction(window);
    auto* zoomOutAction = new QAction(window);
    m_resetZoomAction = new QAction(window);
    m_fitAllAction = new QAction(window);
    zoomInAction->setShortcut(QKeySequence::ZoomIn);
    zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    m_resetZoomAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    m_fitAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+9")));
    m_fitAllAction->setIcon(QIcon(QStringLiteral(":/images/resources/images/fit_screen.png")));
    m_fitAllAction->setText(QStringLiteral("Fit all"));
    m_fitAllAction->setToolTip(QStringLiteral("Fit all (Ctrl+9)"));
    m_resetZoomAction->setText(QStringLiteral("1:1"));
    m_resetZoomAction->setToolTip(QStringLiteral("Reset zoom (Ctrl+0)"));
    const QList<QAction*> zoomActions{zoomInAction, zoomOutAction, m_resetZoomAction, m_fitAllAction};
    // A shortcut works only once its action belongs to a widget. With the window as owner and the
    // window-wide context, the keys work wherever the focus is in the window.
    for (QAction* a : zoomActions) {
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
    }
    // The view gets the same action objects, not copies, so text, icon and state stay shared.
    for (QAction* a : zoomActions)
        view->addAction(a);
    connect(zoomInAction, &QAction::triggered, view, &ERView::zoomIn);
    connect(zoomOutAction, &QAction::triggered, view, &ERView::zoomOut);
    connect(m_resetZoomAction, &QAction::triggered, view, &ERView::resetZoom);
    connect(m_fitAllAction, &QAction::triggered, view, &ERView::fitAll);
    // This is the way back from the view to the bar. It is connected before the slider and label
    // exist, which is why sliderSetZoom() checks both for null.
    connect(view, &ERView::zoomChanged, this, &WindowStatusBar::sliderSetZoom);
}

// Call it once: a second call would add a second set of widgets and point the members at it. The
// name frame stretches on the left, and the permanent widgets keep to the right, where temporary
// messages do not cover them.
void WindowStatusBar::setupStatusBar()
{
    QStatusBar* bar = m_bar;

    // The file name.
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
    bar->addWidget(m_filenameFrame, 1);
    // Comes after the label and the frame are made, since the function skips whichever is null.
    // The bar then reads "No file" until a path is set.
    setFilePathDisplay(QString());

    // The alerts button: greyed, never enabled.
    auto* alertsFrame = new QFrame(bar);
    alertsFrame->setObjectName(QStringLiteral("alertsFrame"));
    auto* alertsLayout = new QHBoxLayout(alertsFrame);
    alertsLayout->setContentsMargins(5, 2, 5, 2);
    m_alertsButton = new QToolButton(bar);
    m_alertsButton->setObjectName(QStringLiteral("buttonAlerts"));
    m_alertsButton->setAutoRaise(true);
    m_alertsButton->setIcon(QIcon(QStringLiteral(":/images/resources/images/notification.png")));
    m_alertsButton->setEnabled(false);
    alertsLayout->addWidget(m_alertsButton);
    bar->addPermanentWidget(alertsFrame, 0);

    // Zoom controls.
    auto* zoomFrame = new QFrame(bar);
    zoomFrame->setObjectName(QStringLiteral("zoomFrame"));
    zoomFrame->setMinimumWidth(248);
    auto* zoomLayout = new QHBoxLayout(zoomFrame);
    zoomLayout->setContentsMargins(5, 2, 5, 2);
    zoomLayout->setSpacing(4);
    auto* fitAllButton = new QToolButton(zoomFrame);
    fitAllButton->setObjectName(QStringLiteral("buttonFitAll"));
    fitAllButton->setAutoRaise(true);
    fitAllButton->setIconSize(QSize(16, 16));
    fitAllButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button takes icon, text and tooltip from the action. The action has both an icon and a
    // text, so the style above picks the icon.
    fitAllButton->setDefaultAction(m_fitAllAction);
    auto* zoomResetButton = new QToolButton(zoomFrame);
    zoomResetButton->setObjectName(QStringLiteral("buttonZoomReset"));
    zoomResetButton->setAutoRaise(true);
    zoomResetButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    zoomResetButton->setDefaultAction(m_resetZoomAction);
    m_zoomSlider = new QSlider(Qt::Horizontal, zoomFrame);
    // The slider counts whole percent: 10 to 400 stands for view factors 0.1 to 4.0.
    m_zoomSlider->setRange(10, 400);
    m_zoomSlider->setValue(100);
    m_zoomSlider->setSingleStep(10);
    m_zoomSlider->setPageStep(10);
    m_zoomSlider->setTickInterval(10);
    m_zoomSlider->setMinimumWidth(90);
    m_zoomSlider->setToolTip(QStringLiteral("Zoom 100%"));
    m_zoomPercentLabel = new QLabel(QStringLiteral("100%"), zoomFrame);
    m_zoomPercentLabel->setObjectName(QStringLiteral("labelZoomPercent"));
    m_zoomPercentLabel->setMinimumWidth(40);
    m_zoomPercentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoomLayout->addWidget(fitAllButton);
    zoomLayout->addWidget(zoomResetButton);
    zoomLayout->addWidget(m_zoomSlider, 1);
    zoomLayout->addWidget(m_zoomPercentLabel);
    bar->addPermanentWidget(zoomFrame, 0);

    // Connected only after the range and the start value are set. Otherwise setValue(100) above
    // would already run setViewZoom() and change the view's zoom while the bar is being built.
    connect(m_zoomSlider, &QSlider::valueChanged, this, &WindowStatusBar::setViewZoom);
    bar->show();
}

// Runs for each change of the slider's value, whether the user or sliderSetZoom() caused it. At
// 150 the text becomes "150%" and the view gets the factor 1.5. The slider is used unchecked, so
// setupStatusBar() must have run.
void WindowStatusBar::setViewZoom(int value)
{
    if (m_zoomPercentLabel)
        m_zoomPercentLabel->setText(QStringLiteral("%1%").arg(value));
    m_zoomSlider->setToolTip(QStringLiteral("Zoom %1%").arg(value));
    // The change came from the view, which already has its exact zoom. Sending the rounded value
    // back would move it: 1.237 puts the slider at 124, and the view would jump to 1.24.
    if (m_sliderFromView)
        return;
    // If setZoom() reports the change before it returns, sliderSetZoom() sees this flag and leaves
    // the slider alone. The guard restores the old value on every way out.
    const QScopedValueRollback<bool> guard(m_zoomFromSlider, true);
    m_view->setZoom(value / 100.0);
}

void WindowStatusBar::sliderSetZoom(double value)
{
    // Rounded, because a plain cast cuts off: 0.29 * 100.0 is slightly below 29 in binary and
    // would become 28.
    const int percent = static_cast<int>(std::round(value * 100.0));
    if (m_zoomPercentLabel)
        m_zoomPercentLabel->setText(QStringLiteral("%1%").arg(percent));
    if (!m_zoomSlider)
        return;
    m_zoomSlider->setToolTip(QStringLiteral("Zoom %1%").arg(percent));
    if (m_zoomFromSlider)
        return;
    // setValue() emits valueChanged at once if the value differs, so setViewZoom() runs inside
    // this call. The flag must be set before it.
    const QScopedValueRollback<bool> guard(m_sliderFromView, true);
    m_zoomSlider->setValue(percent);
}

void WindowStatusBar::setFilePathDisplay(const QString& path)
{
    const QString shown = path.isEmpty() ? QStringLiteral("No file") : QFileInfo(path).fileName();
    const QString tip = path.isEmpty() ? QStringLiteral("No file") : path;
    if (m_fileNameLabel) {
        m_fileNameLabel->setText(shown);
        m_fileNameLabel->setToolTip(tip);
    }
    // The frame has margins around the label, so it carries the tip as well.
    if (m_filenameFrame)
        m_filenameFrame->setToolTip(tip);
}
