#pragma once

#include <QObject>
#include <QPointer>

class BusySpinnerWidget;
class ERScene;
class ERView;

// The Auto layout command: the whole diagram laid out behind the busy overlay, then shown at 100 %.
class AutoLayoutCommand : public QObject {
    Q_OBJECT

public:
    AutoLayoutCommand(ERScene* scene, ERView* view, BusySpinnerWidget* spinner, QObject* parent);

    // Hands the layout to the overlay; ignored while the overlay is busy.
    void run();
    // The layout itself, at once.
    void layOut();

private:
    QPointer<ERScene> m_scene;
    ERView* m_view;
    BusySpinnerWidget* m_spinner;
};
