// The property tabs of the main window showing a table, grabbed in the light and the dark theme (saved
// under TESSVAR_SCREENSHOT_DIR for a person to look at).
#include "DetailsWindowSupport.h"
#include "TestRegistry.h"

#include "diagram/style/ThemeManager.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTreeView>

using namespace detailstest;

namespace {

// Does nothing while the variable is unset or empty, so an ordinary run writes no files. Otherwise
// the directory is created with its parents and the image is stored as a PNG under the given name.
void saveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TESSVAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The mean lightness of the image's central strip.
int meanLightness(const QImage& image)
{
    // Samples the middle half in both directions, at every third pixel, which leaves the outer
    // borders out. An image of 1200 by 300 pixels gives x from 300 to 897 and y from 75 to 222, so
    // 200 times 50, or 10000 samples.
    qint64 sum = 0;
    int n = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 3) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 3) {
            sum += QColor(image.pixel(x, y)).lightness();
            ++n;
        }
    }
    // An empty image yields no samples and returns 0, which would pass as dark. That is why the
    // caller checks isNull() first.
    return n ? int(sum / n) : 0;
}

} // namespace

// Builds one table with something to show on each property tab, then photographs the tabs in two
// passes with a theme toggle between them. The lightness check makes it a real test even when no
// pictures are saved.
class DetailsScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    void propertyTabsInBothThemes()
    {
        MainWindow window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Ui::TablePropertiesPanel* ui = panelForm(window);
        ProjectItem* project = window.project();
        ModelItem* model = window.currentModel();
        QVERIFY(project && model);
        model->setDialect(QStringLiteral("PostgreSQL"));

        TableItem* customers = model->addTable();
        customers->setName(QStringLiteral("customers"));
        ColumnItem* customerId = addColumn(customers, QStringLiteral("id"), QStringLiteral("BIGINT"), false);
        TableItem* orders = model->addTable();
        orders->setName(QStringLiteral("orders"));
        orders->setSchema(QStringLiteral("sales"));
        orders->setComment(QStringLiteral("One row per order placed in the shop."));
        orders->setProperty(QStringLiteral("tablespace"), QStringLiteral("fast_ssd"));
        orders->setProperty(QStringLiteral("fillfactor"), QStringLiteral("90"));
        ColumnItem* id = addColumn(orders, QStringLiteral("id"), QStringLiteral("BIGINT"), false);
        ColumnItem* customer = addColumn(orders, QStringLiteral("customer_id"), QStringLiteral("BIGINT"));
        ColumnItem* email = addColumn(orders, QStringLiteral("email"), QStringLiteral("VARCHAR(120)"));
        ColumnItem* total = addColumn(orders, QStringLiteral("total"), QStringLiteral("NUMERIC(12,2)"));
        total->setDefaultValue(QStringLiteral("0"));
        email->setPersonal(true);
        email->setSensible(true);
        email->setClassification(QStringLiteral("contact data"));
        // The order of these three counts: the foreign key is added second, and the loop below
        // selects row 1 of the constraints grid.
        ConstraintItem* pk = orders->addConstraint();
        pk->setName(QStringLiteral("pk_orders"));
        pk->setType(ConstraintItem::PrimaryKey);
        pk->setColumns({id->id()});
        ConstraintItem* fk = orders->addConstraint();
        fk->setName(QStringLiteral("fk_orders"));
        fk->setType(ConstraintItem::ForeignKey);
        fk->setColumns({customer->id()});
        fk->setReferencedTableId(customers->id());
        fk->setReferencedColumns({customerId->id()});
        ConstraintItem* check = orders->addConstraint();
        check->setName(QStringLiteral("ck_orders"));
        check->setType(ConstraintItem::Check);
        check->setExpression(QStringLiteral("total >= 0"));
        IndexItem* index = orders->addIndex();
        index->setName(QStringLiteral("ix_orders"));
        index->setColumns({customer->id(), total->id()});
        MappingItem* mapping = project->addMapping();
        // Named as the panel names it: a renaming would rebuild the explorer, which keeps only the
        // scene's selection, and the panel would then show nothing.
        mapping->setName(QStringLiteral("orders.customer_id -> customers.id"));
        mapping->setSourceModelId(model->id());
        mapping->setSourceTableId(orders->id());
        mapping->setSourceColumnId(customer->id());
        mapping->setTargetModelId(model->id());
        mapping->setTargetTableId(customers->id());
        mapping->setTargetColumnId(customerId->id());

        TableDetailsController* panel = window.details();

        // Both arrays run in parallel: the same index gives the tab to show and the name used for
        // it in failure messages and file names. A new tab needs an entry in each, and the loop
        // limit of 6 raised.
        QWidget* const tabs[] = {ui->tabGeneral, ui->tabColumns, ui->tabConstraints,
                                 ui->tabIndexes, ui->tabGovernance, ui->tabMappings};
        const char* const names[] = {"general", "columns", "constraints", "indexes", "governance", "mappings"};
        for (int pass = 0; pass < 2; ++pass) {
            // Asked anew in each pass rather than assumed, so the test works whichever theme the
            // window starts in.
            const bool dark = ThemeManager::instance().kind() == ThemeKind::Dark;
            // Bound as the window binds it: the table selected in the explorer.
            QVERIFY(selectInExplorer(window, orders->id()));
            // The table is selected again in every pass, because the panel must be bound before
            // any tab is worth grabbing.
            QCOMPARE(panel->table(), orders);
            // With the foreign key as the current constraint, its column grid must have six
            // columns. Checking this makes sure the constraints picture shows a filled lower grid
            // and not an empty one.
            ui->tableViewConstraints->setCurrentIndex(ui->tableViewConstraints->model()->index(1, 0));
            QCOMPARE(ui->tableViewConsColumns->model()->columnCount(), 6);
            settle();
            for (int i = 0; i < 6; ++i) {
                propertiesPanel(window)->setCurrentWidget(tabs[i]);
                settle();
                // Repeated for each tab: if the panel lost its table along the way, the picture
                // would show an empty form and could still pass the lightness check.
                QCOMPARE(panel->table(), orders);
                const QImage image = propertiesPanel(window)->grab().toImage();
                QVERIFY(!image.isNull());
                // Lightness runs from 0 to 255. Dark must stay below 110 and light above 150, so a
                // tab with a value in between, such as 130, fails in either theme.
                const int lightness = meanLightness(image);
                if (dark)
                    QVERIFY2(lightness < 110, qPrintable(QStringLiteral("%1: %2").arg(names[i]).arg(lightness)));
                else
                    QVERIFY2(lightness > 150, qPrintable(QStringLiteral("%1: %2").arg(names[i]).arg(lightness)));
                // The Columns tab in the dark theme becomes "details-columns-dark", to which
                // saveScreenshot() adds the extension.
                saveScreenshot(image, QStringLiteral("details-%1-%2")
                                          .arg(QLatin1String(names[i]), dark ? QStringLiteral("dark")
                                                                              : QStringLiteral("light")));
            }
            // Switches the theme only after all six tabs are grabbed, so each pass sees a single
            // theme.
            window.form()->actionToggle_Theme->trigger();
        }
    }
};

TESSVAR_TEST(DetailsScreenshotsTest)
#include "ScreenshotsTest.moc"
