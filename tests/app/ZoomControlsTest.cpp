/*
 * Checks that the zoom slider, its percent label and ERView's zoom agree, whichever side changes
 * first and after a switch of diagram. The slider holds whole percentages and the view a factor,
 * so 250 on the slider is 2.5 in the view. The view can hold factors that the slider cannot show,
 * and the tests check that the slider's rounding or lower bound never replaces the view's exact
 * value.
 */
#include "TestRegistry.h"

#include "AppFixtures.h"
#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/DiagramItem.h"
#include "model/ModelItem.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cmath>
#include <memory>

// The zoom slider and the view's zoom follow each other both ways without feeding back.
class ZoomControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    ERView* view() const { return m_window->form()->view; }

private slots:
    void init()
    {
        m_window = WindowFixture::build(QSize(1000, 700), true);
        // A failure in init() makes Qt Test skip the test function, so the tests can use m_window
        // without checking it.
        QVERIFY(m_window);
    }
    void cleanup()
    {
        m_window.reset();
        QVERIFY(noTopLevelWidgetsLeft());
    }

    void sliderSetsView()
    {
        QSignalSpy viewZoom(view(), &ERView::zoomChanged);
        m_window->statusControls()->zoomSlider()->setValue(250);
        QCOMPARE(view()->zoom(), 2.5);
        // A second emission would mean that the slider's update had come back and set the view
        // again.
        QCOMPARE(viewZoom.count(), 1);
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), QStringLiteral("250%"));
        QCOMPARE(m_window->statusControls()->zoomSlider()->toolTip(), QStringLiteral("Zoom 250%"));
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 250);
    }

    void viewSetsSlider_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("label");
        QTest::newRow("zoom step") << 1.25 << 125 << "125%";
        // 0.125 is exact in binary, so 12.5 is a true half: it must give 13, where rounding to
        // even would give 12.
        QTest::newRow("half rounds away from zero") << 0.125 << 13 << "13%";
        QTest::newRow("largest") << 4.0 << 400 << "400%";
    }

    void viewSetsSlider()
    {
        QFETCH(double, factor);
        QFETCH(int, slider);
        QFETCH(QString, label);
        QSignalSpy viewZoom(view(), &ERView::zoomChanged);
        view()->setZoom(factor);
        // The view was set once, by the caller: the slider did not set it again.
        QCOMPARE(viewZoom.count(), 1);
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), slider);
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), label);
        // Were the slider to write back, a factor of 0.125 would return as 13 / 100 = 0.13.
        QCOMPARE(view()->zoom(), factor);
    }

    void fitBelowSliderRangeKeepsViewFactor()
    {
        // A factor below the slider's range: the slider stops at 10 and shows it, the view keeps 0.05.
        emit view()->zoomChanged(0.05);
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 10);
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), QStringLiteral("10%"));
        // With the slider already at 10 the label keeps the view's percentage.
        emit view()->zoomChanged(0.05);
        // The slider does not move this time and so emits no valueChanged; the label keeps 0.05 *
        // 100 = 5 from the view.
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), QStringLiteral("5%"));
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 10);
    }

    void zoomActionsStepTheSlider()
    {
        // Resetting gives a known start. One step is a factor of 1.25, so the slider goes from 100
        // to 125 and back.
        m_window->statusControls()->resetZoomAction()->trigger();
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 100);
        view()->zoomIn();
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 125);
        view()->zoomOut();
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 100);
    }

    void diagramSwitchUpdatesSliderAndView()
    {
        // A second diagram far wider than the view: switching to it fits it, and the slider, the label
        // and the next zoom step all start from the fitted factor.
        DiagramItem* wide = m_window->currentModel()->addDiagram();
        wide->setName(QStringLiteral("Wide"));
        wide->setSceneData(diagramWithEntities(6, 900.0));
        // Starting at 3.0 ensures that a factor below 1.0 can only come from the switch.
        m_window->statusControls()->zoomSlider()->setValue(300);
        QVERIFY(WindowFixture::loadDiagramItem(*m_window, wide));
        // Read from the transform actually in use, so that the view's reported zoom is checked
        // against what is drawn.
        const double fitted = view()->transform().m11();
        // Above 0.1 the percentage stays within the slider's range, so the slider and the label
        // show the same number.
        QVERIFY(fitted < 1.0 && fitted > 0.1);
        QCOMPARE(view()->zoom(), fitted);
        const int percent = int(std::round(fitted * 100.0));
        QCOMPARE(m_window->statusControls()->zoomPercentLabel()->text(), QStringLiteral("%1%").arg(percent));
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), qMax(10, percent));
        view()->zoomIn();
        // The step starts from the exact factor, not the rounded percentage: from 0.237, say, it
        // gives 0.29625, not 0.24 * 1.25 = 0.3.
        QVERIFY(std::abs(view()->zoom() - fitted * 1.25) < 1e-9);
    }

    void switchToEmptyDiagramKeepsView()
    {
        DiagramItem* empty = m_window->currentModel()->addDiagram();
        m_window->statusControls()->zoomSlider()->setValue(200);
        // Taken after the zoom change, so that only the switch could alter it.
        const QRectF rectBefore = m_window->scene()->sceneRect();
        QVERIFY(WindowFixture::loadDiagramItem(*m_window, empty));
        QCOMPARE(view()->zoom(), 2.0);
        QCOMPARE(m_window->statusControls()->zoomSlider()->value(), 200);
        QCOMPARE(m_window->scene()->sceneRect(), rectBefore);
        // With no items there is nothing to fit, which is why the zoom and the scene rectangle
        // stay as they were.
        QVERIFY(m_window->scene()->items().isEmpty());
    }
};

TESSVAR_TEST(ZoomControlsTest)
#include "ZoomControlsTest.moc"
