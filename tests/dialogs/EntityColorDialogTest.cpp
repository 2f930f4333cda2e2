/*
 * Drives EntityColorDialog and its preview through their real widgets and checks the resulting
 * colours, signals and painted pixels. Widgets gathers the dialog's children after construction; a
 * test then acts on a preset, pick button or radio button and reads the outcome through the same
 * pointers. Rows are matched by position: entry n of the fields and of the pick buttons belong
 * together, and a radio button's position equals the ApplyTarget number it selects. Dialogs and
 * previews are built afresh for each test, while the application and its settings are shared.
 */
#include "TestRegistry.h"

#include "DialogTestSupport.h"

#include "dialogs/EntityColorDialog.h"
#include "dialogs/EntityColorPreviewWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>

using namespace dialog_test;

namespace {

// Holds plain pointers to children that the dialog owns, so it must not be used after the dialog
// is gone; declaring it after the dialog keeps that true. The lists are filled once and keep the
// order findChildren returned, which is what makes an index usable as a row number.
struct Widgets {
    QComboBox* combo = nullptr;
    QList<QLineEdit*> fields;
    QList<QFrame*> swatches;
    QList<QPushButton*> picks;
    EntityColorPreviewWidget* preview = nullptr;

    explicit Widgets(EntityColorDialog& dialog)
    {
        combo = dialog.findChild<QComboBox*>();
        fields = dialog.findChildren<QLineEdit*>();
        // QLabel is a QFrame too, so a search for frames also brings in labels. A swatch is
        // recognised by being fixed at exactly 28 by 28; if that size changes in the dialog, this
        // filter must change with it or the count of four in shape() fails.
        for (QFrame* frame : dialog.findChildren<QFrame*>())
            if (frame->minimumSize() == QSize(28, 28) && frame->maximumSize() == QSize(28, 28))
                swatches << frame;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Pick"))
                picks << button;
        preview = dialog.findChild<EntityColorPreviewWidget*>();
    }
    QStringList texts() const
    {
        QStringList list;
        for (QLineEdit* field : fields)
            list << field->text();
        return list;
    }
};

// Compares the whole visible text and returns null when nothing matches. The tests use the result
// at once, so the texts they pass have to change together with the dialog's labels.
QPushButton* buttonNamed(QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class EntityColorDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void shape()
    {
        EntityColorDialog dialog;
        Widgets w(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Entity Colors"));
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.size(), QSize(860, 560));
        QCOMPARE(w.fields.size(), 4);
        QCOMPARE(w.swatches.size(), 4);
        QCOMPARE(w.picks.size(), 4);
        QVERIFY(w.preview);
        for (QLineEdit* field : w.fields)
            QVERIFY(field->isReadOnly());
        QCOMPARE(w.texts(), (QStringList{"#f7f7f7", "#ececec", "#2e2e2e", "#111111"}));
        // A fresh dialog sits on entry 0 while showing the same colours that the reset button
        // brings back under the separate entry "Default".
        QCOMPARE(w.combo->currentIndex(), 0);
        QCOMPARE(w.combo->count(), 7);
        QCOMPARE(dialog.findChildren<QCheckBox*>().size(), 5);
        QCOMPARE(dialog.findChildren<QRadioButton*>().size(), 4);
        QVERIFY(dialog.findChildren<QRadioButton*>().first()->isChecked());
        QVERIFY(buttonNamed(dialog, QStringLiteral("OK"))->isDefault());
        QCOMPARE(w.preview->sizeHint(), QSize(320, 260));
        QCOMPARE(w.preview->minimumSizeHint(), QSize(260, 220));
        QCOMPARE(w.preview->minimumHeight(), 220);
        QCOMPARE(w.swatches.first()->styleSheet(),
                 QStringLiteral("QFrame, QWidget { background-color: #f7f7f7; border: 1px solid #9AA0A6; border-radius: 4px;}"));
    }

    void presets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("Dark") << "Dark" << QStringList{"#2b2f36", "#3a404a", "#c7ced9", "#f8fafc"};
        QTest::newRow("Ocean") << "Ocean" << QStringList{"#eaf4ff", "#d7e9ff", "#2d5b88", "#0f172a"};
        QTest::newRow("Rose") << "Rose" << QStringList{"#fff0f3", "#ffd9e2", "#8b3a57", "#2a0f18"};
    }

    void presets()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        EntityColorDialog dialog;
        Widgets w(dialog);
        // findText gives -1 for an unknown name, which leaves the combo without a selection, so a
        // renamed preset shows up as a failed comparison below.
        w.combo->setCurrentIndex(w.combo->findText(name));
        QCOMPARE(w.texts(), fields);
        QCOMPARE(w.preview->scheme().header, QColor::fromString(fields.at(1)));
        // Filling the fields from a preset must not count as a custom edit: the combo has to stay
        // on the preset and not fall back to entry 0.
        QCOMPARE(w.combo->currentText(), name);
    }

    void chooser_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QColor>("picked");
        QTest::addColumn<QString>("text");
        // Row 2 holds Dark's border colour, #c7ced9, and must still hold it after the chooser is
        // rejected.
        QTest::newRow("cancelled keeps the colour") << 2 << true << QColor() << "#c7ced9";
        // The alpha of 77 is dropped because the field shows only red, green and blue: AB, CD and
        // EF become #abcdef.
        QTest::newRow("picked with alpha, lower case") << 0 << false << QColor(0xAB, 0xCD, 0xEF, 77) << "#abcdef";
    }

    // Cancelled or not, a pick selects "Custom"; the field keeps or takes the colour, in lower case.
    void chooser()
    {
        QFETCH(int, row);
        QFETCH(bool, cancel);
        QFETCH(QColor, picked);
        QFETCH(QString, text);
        EntityColorDialog dialog;
        Widgets w(dialog);
        w.combo->setCurrentIndex(w.combo->findText(QStringLiteral("Dark")));
        ModalAnswerer answerer;
        QString title;
        // The answer is registered before the click, because the checks right after the click
        // expect the chooser to be closed already.
        answerer.then([&](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            if (!chooser)
                return false;
            title = chooser->windowTitle();
            if (cancel) {
                chooser->reject();
            } else {
                // accept() takes the chooser's current colour as the selected one, so the colour
                // has to be set first.
                chooser->setCurrentColor(picked);
                chooser->accept();
            }
            return true;
        });
        w.picks.at(row)->click();
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(w.combo->currentIndex(), 0);
        QCOMPARE(w.fields.at(row)->text(), text);
        QCOMPARE(title, row == 0 ? QStringLiteral("Choose background color") : QStringLiteral("Choose border color"));
    }

    void resetToDefault()
    {
        EntityColorDialog dialog;
        Widgets w(dialog);
        // The dialog already starts with the default colours, so another preset is chosen first;
        // otherwise the reset could do nothing and still pass.
        w.combo->setCurrentIndex(w.combo->findText(QStringLiteral("Amber")));
        buttonNamed(dialog, QStringLiteral("Reset to default"))->click();
        QCOMPARE(w.combo->currentText(), QStringLiteral("Default"));
        QCOMPARE(w.texts(), (QStringList{"#f7f7f7", "#ececec", "#2e2e2e", "#111111"}));
    }

    // "Save preset..." is connected to nothing: no box opens, nothing changes.
    void savePresetDoesNothing()
    {
        // Settings left by an earlier test would hide the result, so they are emptied before the
        // check that no key has been written.
        QSettings().clear();
        EntityColorDialog dialog;
        Widgets w(dialog);
        ModalAnswerer answerer;
        buttonNamed(dialog, QStringLiteral("Save preset..."))->click();
        // Gives a box that was opened through a queued call the chance to appear before the check.
        QCoreApplication::processEvents();
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(QSettings().allKeys().isEmpty());
        QCOMPARE(w.combo->currentIndex(), 0);
    }

    // "radio" is both the button's position and the expected target number. "result" is the code
    // passed to finished(): 1 for accepted, 0 for rejected, and -1 when the signal never came
    // because the dialog stays open, as after Apply.
    void applyRoad_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("radio");
        QTest::addColumn<bool>("useForNew");
        QTest::addColumn<int>("emits");
        QTest::addColumn<int>("result");
        QTest::newRow("OK selected entity") << "OK" << 0 << false << 1 << 1;
        QTest::newRow("Apply selected entities") << "Apply" << 1 << true << 1 << -1;
        QTest::newRow("OK all") << "OK" << 2 << true << 1 << 1;
        QTest::newRow("Apply defaults only") << "Apply" << 3 << false << 1 << -1;
        // The target and the flag are set here as well, to show that choices made before Cancel
        // are not sent.
        QTest::newRow("Cancel") << "Cancel" << 2 << true << 0 << 0;
    }

    void applyRoad()
    {
        QFETCH(QString, button);
        QFETCH(int, radio);
        QFETCH(bool, useForNew);
        QFETCH(int, emits);
        QFETCH(int, result);
        EntityColorDialog dialog;
        Widgets w(dialog);
        w.combo->setCurrentIndex(w.combo->findText(QStringLiteral("Forest")));
        dialog.findChildren<QRadioButton*>().at(radio)->setChecked(true);
        dialog.findChildren<QCheckBox*>().first()->setChecked(useForNew);
        int count = 0;
        // -1 is no radio position and no result used by a closing button, so a value that was
        // never delivered cannot pass for a real one.
        int target = -1;
        bool flag = false;
        EntityColorScheme sent;
        connect(&dialog, &EntityColorDialog::applyRequested, this,
                [&](EntityColorScheme s, ApplyTarget t, bool f) {
                    ++count;
                    sent = s;
                    target = int(t);
                    flag = f;
                });
        int finished = -1;
        connect(&dialog, &QDialog::finished, this, [&](int r) { finished = r; });
        buttonNamed(dialog, button)->click();
        QCOMPARE(count, emits);
        QCOMPARE(finished, result);
        if (emits) {
            QCOMPARE(target, radio);
            QCOMPARE(flag, useForNew);
            const EntityColorScheme forest{QColor(0xEE, 0xF7, 0xEE), QColor(0xDC, 0xEE, 0xDD), QColor(0x3C, 0x6E, 0x47),
                                           QColor(0x10, 0x20, 0x14)};
            QVERIFY(sent == forest);
        }
    }

    // The limits are tested from both sides: 249 is one short in width with height to spare, 189
    // is one short in height with width to spare, and 250 x 190 meets both exactly and must show
    // the sample.
    void previewSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sample");
        QTest::newRow("249 wide") << QSize(249, 300) << false;
        QTest::newRow("189 high") << QSize(400, 189) << false;
        QTest::newRow("tiny") << QSize(60, 40) << false;
        QTest::newRow("250 x 190") << QSize(250, 190) << true;
        QTest::newRow("320 x 260") << QSize(320, 260) << true;
    }

    // Below 250 x 190 the preview is the grid alone: no box, no title, no rows.
    void previewSizes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sample);
        EntityColorPreviewWidget preview;
        QPalette palette = preview.palette();
        // A fixed white window colour makes the background independent of the system theme, so the
        // pixel checks below can name exact values.
        palette.setColor(QPalette::Window, Qt::white);
        preview.setPalette(palette);
        // The widget sets a minimum height of 220, which would stretch the smaller sizes on
        // resize; 189 would become 220 and the row would test the wrong case.
        preview.setMinimumHeight(0);
        preview.resize(size);
        QCOMPARE(preview.size(), size);
        QImage image(size, QImage::Format_ARGB32);
        // Magenta is not grey, so a pixel the widget fails to paint is counted as foreign below
        // and the grid-only rows fail.
        image.fill(Qt::magenta);
        preview.render(&image);
        saveScreenshot(image, QStringLiteral("entity-color-preview-%1x%2").arg(size.width()).arg(size.height()));

        int foreign = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Grid and background are greys of 225 or lighter; anything tinted or darker
                // belongs to the sample. The default border #2e2e2e has red 46 and counts, while
                // the default background #f7f7f7 has 247 and does not, so the dark parts of the
                // sample are what raise the number.
                if (c.red() != c.green() || c.green() != c.blue() || c.red() < 225)
                    ++foreign;
            }
        }
        QCOMPARE(foreign > 0, sample);
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
        if (sample) {
            // The three points lie in the box's body, in its header and on its left border. Those
            // measured from the height move with the widget: at 250 x 190 they are (40, 150) and
            // (35, 95).
            QCOMPARE(image.pixelColor(40, size.height() - 40), QColor(0xF7, 0xF7, 0xF7));
            QCOMPARE(image.pixelColor(40, 45), QColor(0xEC, 0xEC, 0xEC));
            QCOMPARE(image.pixelColor(35, size.height() / 2), QColor(0x2E, 0x2E, 0x2E));
        }
    }
};

TESSVAR_TEST(EntityColorDialogTest)
#include "EntityColorDialogTest.moc"
