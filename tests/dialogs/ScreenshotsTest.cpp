#include "TestRegistry.h"

#include "DialogHarness.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/EdgeEditDialog.h"
#include "dialogs/EntityColorDialog.h"
#include "dialogs/EntityEditDialog.h"

#include <QPixmap>

using namespace dialog_test;

// Every dialog grabbed in a light and a dark widget palette (saved for a person to look at when
// TESSVAR_SCREENSHOT_DIR is set), with the checks that a picture makes possible.
class ScreenshotsTest : public QObject {
    Q_OBJECT

private:
    static QImage grabShown(QWidget* widget)
    {
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            return QImage();
        QCoreApplication::processEvents();
        const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        widget->hide();
        return image;
    }

private slots:
    void initTestCase() { prepareApplication(); }
    void cleanup() { QApplication::setPalette(QPalette()); }

    void dialogs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void dialogs()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QColor window = QApplication::palette().color(QPalette::Window);

        struct Shot {
            QString name;
            std::unique_ptr<QWidget> widget;
        };
        std::vector<Shot> shots;
        shots.push_back({QStringLiteral("text-style"), std::make_unique<TextItemStyleDialog>()});
        shots.push_back({QStringLiteral("group-style"), std::make_unique<GroupItemStyleDialog>()});
        shots.push_back({QStringLiteral("entity-colors"), std::make_unique<ColorsDialog>()});
        shots.push_back({QStringLiteral("entity-edit"), std::make_unique<EntityEditDialog>(QStringLiteral("<b>customer</b>"))});
        shots.push_back({QStringLiteral("edge-edit"), std::make_unique<EdgeEditDialog>(QStringLiteral("orders \u2014 customer"))});
        shots.push_back({QStringLiteral("entity-color-single"), std::make_unique<EntityColorDialog>()});
        for (Shot& shot : shots) {
            const QImage image = grabShown(shot.widget.get());
            QVERIFY2(!image.isNull(), qPrintable(shot.name));
            QCOMPARE(image.size(), shot.widget->size());
            saveScreenshot(image, shot.name + QLatin1Char('-') + theme);
            // The dialog follows the widget palette: its corner is the palette's window colour.
            QCOMPARE(image.pixelColor(2, 2).rgb(), window.rgb());
        }
    }

    // The about card: transparent outside its rounded card, the card itself opaque, in either palette.
    void aboutCard_data() { dialogs_data(); }

    void aboutCard()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        auto* about = new AboutDialog(nullptr);
        const QImage image = grabShown(about);
        delete about;
        QVERIFY(!image.isNull());
        saveScreenshot(image, dark ? QStringLiteral("about-dark") : QStringLiteral("about-light"));
        QCOMPARE(image.size(), QSize(620, 428));
        // Corners of the dialog and of the card are see-through (at most a soft shadow).
        for (const QPoint& p : {QPoint(0, 0), QPoint(619, 0), QPoint(0, 427), QPoint(619, 427), QPoint(17, 17),
                                QPoint(602, 17)})
            QVERIFY2(image.pixelColor(p).alpha() < 128, qPrintable(QStringLiteral("%1,%2 alpha %3").arg(p.x()).arg(p.y()).arg(image.pixelColor(p).alpha())));
        // The margin's top edge holds nothing but shadow.
        QVERIFY(image.pixelColor(310, 2).alpha() < 128);
        // Inside the card everything is opaque: the frame, the picture, the text pane.
        for (const QPoint& p : {QPoint(30, 200), QPoint(310, 200), QPoint(590, 200), QPoint(310, 20), QPoint(310, 408)})
            QCOMPARE(image.pixelColor(p).alpha(), 255);
    }
};

TESSVAR_TEST(ScreenshotsTest)
#include "ScreenshotsTest.moc"
