#pragma once

#include <QObject>

class ERView;
class QAction;
class QFrame;
class QLabel;
class QSlider;
class QStatusBar;
class QToolButton;
class QWidget;

// The window's status bar: the current file's name, the alerts button and the zoom controls, with the
// zoom actions that the controls, the window and the view share.
class WindowStatusBar : public QObject {
    Q_OBJECT

public:
    // Creates the zoom actions on `window` and `view`; the bar's widgets come with setupStatusBar().
    WindowStatusBar(QStatusBar* bar, ERView* view, QWidget* window);

    void setupStatusBar();
    // "No file" for an empty path, else the file's name with the whole path as tooltip.
    void setFilePathDisplay(const QString& path);
    // The slider moved: the percentage and the view follow.
    void setViewZoom(int value);
    // The view zoomed: the percentage and the slider follow.
    void sliderSetZoom(double value);

    QSlider* zoomSlider() const { return m_zoomSlider; }
    QLabel* zoomPercentLabel() const { return m_zoomPercentLabel; }
    QLabel* fileNameLabel() const { return m_fileNameLabel; }
    QFrame* filenameFrame() const { return m_filenameFrame; }
    QToolButton* alertsButton() const { return m_alertsButton; }
    QAction* fitAllAction() const { return m_fitAllAction; }
    QAction* resetZoomAction() const { return m_resetZoomAction; }

private:
    QStatusBar* m_bar;
    ERView* m_view;
    QFrame* m_filenameFrame = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    QToolButton* m_alertsButton = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QLabel* m_zoomPercentLabel = nullptr;
    QAction* m_fitAllAction = nullptr;
    QAction* m_resetZoomAction = nullptr;
    bool m_zoomFromSlider = false;
    bool m_sliderFromView = false;
};
