/*
 * Builds a fixed scene of three entities, a text and a group once per theme, then grabs the window
 * in the middle of drawing a relationship and again after a colour change. In between it exports
 * the scene to SVG and PDF, and at the end turns both files into images. The light row stores
 * these images in members and the dark row compares its own with them pixel for pixel, so the rows
 * depend on each other and on their order.
 */
#include "EventFlush.h"
#include "TestRegistry.h"

#include "MainWindowBSupport.h"

#include "app/SceneExport.h"

#include <QComboBox>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>

using namespace mainb_test;

namespace {

// Saves a picture when TESSVAR_SCREENSHOT_DIR names a folder (for a person to look at).
void saveShot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The window in both themes while a relationship is drawn and after "Colors and fonts", and the
// exported SVG and PDF as pictures, which must not depend on the theme on screen.
class MainWindowBScreenshotsTest : public QObject {
    Q_OBJECT

private:
    // Filled by the light row and read by the dark one. Running the dark row alone would compare
    // against a null image.
    QImage m_svgLight;
    QImage m_pdfLight;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { prepareApplication(); }

    void cleanup() { flushDeletes(); }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void shots()
    {
        QFETCH(bool, dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        MainWindow window;
        window.resize(1300, 1000);
        if ((ThemeManager::instance().kind() == ThemeKind::Dark) != dark)
            MainWindowBTestAccess::toggleTheme(window);
        ERScene* scene = window.scene();
        scene->createEntityAt(QPointF(0, 0));
        scene->createEntityAt(QPointF(320, 0));
        scene->createEntityAt(QPointF(160, 220));
        scene->createTextAt(QPointF(0, 380));
        scene->createGroupAt(QPointF(420, 300));
        QList<EntityItem*> e = entitiesOf(scene);
        // Item order in the scene is stacking order, so the list is sorted by y, then x. Index 0
        // is then the entity made at (0, 0), index 1 the one at (320, 0) and index 2 the one at
        // (160, 220).
        std::sort(e.begin(), e.end(), [](EntityItem* a, EntityItem* b) { return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x()); });
        QVERIFY(scene->createEdge(e.at(0), e.at(1), true));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.form()->view->centerOn(scene->itemsBoundingRect().center());

        // A relationship being drawn: source chosen, the band following the pointer.
        window.form()->actionAdd_Relationship->trigger();
        // The view's signals are emitted directly with scene coordinates, so the steps don't
        // depend on scroll position, zoom or the real pointer.
        emit window.form()->view->sceneClicked(e.at(2)->sceneBoundingRect().center(), Qt::LeftButton);
        emit window.form()->view->sceneMouseMoved(QPointF(600, 150));
        tessvar_test::flushEvents();
        saveShot(window.grab().toImage(), QStringLiteral("relationship-") + theme);
        QVERIFY(MainWindowBTestAccess::rubberBand(window));

        // The same export with the band and a selection on screen, and after the mode is left.
        const QString svg = m_dir.filePath(theme + QStringLiteral(".svg"));
        const QString pdf = m_dir.filePath(theme + QStringLiteral(".pdf"));
        // Exporting while the band is still up means that a band drawn into the file in theme
        // colours would show as a difference between the two rows.
        QVERIFY(exportSceneToSvg(scene, svg));
        QVERIFY(exportSceneToPdf(scene, pdf));
        emit window.form()->view->escapePressed();

        // Entities recoloured through "Colors and fonts" with a built-in preset.
        e.at(0)->setSelected(true);
        e.at(2)->setSelected(true);
        ModalAnswerer answers;
        answers.dialog<ColorsDialog>(
            [&](ColorsDialog* d) {
                auto* preset = d->findChild<QComboBox*>(QStringLiteral("comboBoxPreset"));
                preset->setCurrentIndex(3);
                // Lets the dialog handle the new preset and repaint before it is grabbed.
                QCoreApplication::processEvents();
                saveShot(d->grab().toImage(), QStringLiteral("colors-dialog-") + theme);
            },
            {"pushButtonOK"});
        window.form()->actionEntity_Colors->trigger();
        QVERIFY(answers.unexpected().isEmpty());
        // Entities 0 and 2 were selected and must now match, while entity 1 was left out and shows
        // that the change stayed within the selection.
        QVERIFY(e.at(0)->dualColorScheme() == e.at(2)->dualColorScheme());
        QVERIFY(e.at(0)->dualColorScheme() != e.at(1)->dualColorScheme());
        // Selection marks would otherwise appear in the picture of the new colours.
        scene->clearSelection();
        tessvar_test::flushEvents();
        saveShot(window.grab().toImage(), QStringLiteral("recoloured-") + theme);

        // The files as pictures: the same from either theme.
        QSvgRenderer renderer(svg);
        QImage svgImage(renderer.viewBox().size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so without this fill the areas the drawing leaves
        // open could differ between rows and spoil the comparison.
        svgImage.fill(Qt::transparent);
        QPainter painter(&svgImage);
        renderer.render(&painter);
        // The painter must let go of the image before it is saved, stored or compared.
        painter.end();
        saveShot(svgImage, QStringLiteral("export-svg-") + theme);
        if (!dark)
            m_svgLight = svgImage;
        else
            QCOMPARE(svgImage, m_svgLight);

        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
            // Without the tool a CI run fails, while elsewhere the rest is skipped. The SVG
            // comparison has already been made by then.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("poppler-utils is missing");
            QSKIP("poppler-utils (pdftoppm) is not installed");
        }
        const QString prefix = m_dir.filePath(QStringLiteral("page-") + theme);
        QProcess p;
        // With -singlefile the output is named exactly prefix plus ".png", without a page number,
        // and the load below relies on that name. At 30 dpi one inch of paper becomes 30 pixels.
        p.start(QStringLiteral("pdftoppm"), {"-r", "30", "-png", "-singlefile", pdf, prefix});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QImage page(prefix + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        saveShot(page, QStringLiteral("export-pdf-") + theme);
        if (!dark)
            m_pdfLight = page;
        else
            QCOMPARE(page, m_pdfLight);
    }
};

TESSVAR_TEST(MainWindowBScreenshotsTest)
#include "MainWindowBScreenshotsTest.moc"
