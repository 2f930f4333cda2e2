/*
 * Drives the text, group and entity colour dialogs through one harness, so a single table of rows
 * can hold all of them to the same behaviour. A test builds a StyleDialogHarness for a Kind and
 * acts on the form with typed keys, clicks or answered pop-ups. It then compares the fields and
 * swatches, and what the harness recorded: how often a value was sent, which value, and how the
 * dialog finished. Answers to pop-ups are queued on a ModalAnswerer before the click that opens
 * them, and the outcome is read as soon as that click returns.
 */
#include "TestRegistry.h"

#include "DialogHarness.h"

#include "diagram/style/ThemeManager.h"
#include "dialogs/PreviewScene.h"

#include <QGraphicsView>
#include <QPainter>

using namespace dialog_test;

// The hex colour rows, the OK/Apply/Cancel road and the preview scenes, shared by the three style dialogs.
class ColorRowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    // Typed input: the text once editing finishes, the swatch, and what OK sends (invalid: the warning).
    void hexInput_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        // -1 keeps the style the dialog opens with. A value of 0 or more loads a group style whose
        // two fills have that alpha.
        QTest::addColumn<int>("loadFillAlpha");
        // The entries are typed one after another into the same field, each replacing the one
        // before, so a row can test what an earlier entry leaves behind.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("finished");
        QTest::addColumn<QColor>("swatch");
        QTest::addColumn<QColor>("sent");

        const QColor red(255, 0, 0);
        // A default QColor is invalid. In the last column it marks the rows where OK has to be
        // refused.
        const QColor none;
        // Three digits are doubled one by one: F00 becomes FF0000.
        QTest::newRow("#F00 in a text row") << Kind::Text << "lineEditTextHexLight" << -1 << QStringList{"#F00"}
                                            << "#FF0000" << red << red;
        QTest::newRow("#F00 in an entity fill row") << Kind::Colors << "lineEditBgHexLight" << -1
                                                    << QStringList{"#F00"} << "#FF0000" << red << red;
        QTest::newRow("00ff00 without #") << Kind::Group << "lineEditGroupBorderHexLight" << -1
                                          << QStringList{"00ff00"} << "#00FF00" << QColor(0, 255, 0)
                                          << QColor(0, 255, 0);
        QTest::newRow("abc lower case") << Kind::Colors << "lineEditBgHexDark" << -1 << QStringList{"abc"}
                                        << "#AABBCC" << QColor(0xAA, 0xBB, 0xCC) << QColor(0xAA, 0xBB, 0xCC);
        // The keys arrive one at a time, so the text passes through ABC, which is a colour. ABCD
        // and ABCDE are not, so the swatch stays at AABBCC while the text keeps all five digits
        // and OK is refused.
        QTest::newRow("ABC then ABCDE") << Kind::Colors << "lineEditFgHexLight" << -1 << QStringList{"ABCDE"}
                                        << "ABCDE" << QColor(0xAA, 0xBB, 0xCC) << none;
        QTest::newRow("12345 keeps 123") << Kind::Text << "lineEditTextHexDark" << -1 << QStringList{"12345"}
                                         << "12345" << QColor(0x11, 0x22, 0x33) << none;
        // No colour is typed on the way, in this row or the next, yet the swatch is still expected
        // to show one. Only the text decides that OK is refused.
        QTest::newRow("empty") << Kind::Text << "lineEditTextHexLight" << -1 << QStringList{""} << ""
                               << QColor(0, 0, 0) << none;
        QTest::newRow("lone #") << Kind::Group << "lineEditGroupTextHexDark" << -1 << QStringList{"#"} << "#"
                                << QColor(0xE6, 0xE6, 0xE6) << none;
        // x, y, z and g never get into the field, so the keys leave #123, which becomes #112233.
        QTest::newRow("other keys refused") << Kind::Colors << "lineEditTxtHexLight" << -1
                                            << QStringList{"xyz#12g3"} << "#112233" << QColor(0x11, 0x22, 0x33)
                                            << QColor(0x11, 0x22, 0x33);
        // A row without alpha takes at most six digits. The last two keys, 3 and C, are refused
        // and 801A2B is read as red, green and blue, not as an alpha of 80 with a colour cut
        // short.
        QTest::newRow("eight digits refused in an RGB row")
            << Kind::Group << "lineEditGroupBorderHexDark" << -1 << QStringList{"#801A2B3C"} << "#801A2B"
            << QColor(0x80, 0x1A, 0x2B) << QColor(0x80, 0x1A, 0x2B);
        // Six digits take the alpha the row remembers: 90 is 5A in hex, hence #5A1A2B3C. Typing
        // passes through #1A2, a valid three-digit colour that is opaque, and that must not
        // replace the remembered 90.
        QTest::newRow("fill remembers 90: six digits") << Kind::Group << "lineEditGroupFillHexLight" << -1
                                                       << QStringList{"#1A2B3C"} << "#5A1A2B3C"
                                                       << QColor(0x1A, 0x2B, 0x3C, 90) << QColor(0x1A, 0x2B, 0x3C, 90);
        // Three digits don't use the remembered alpha. They stand for an opaque colour, so FF is
        // put in front.
        QTest::newRow("fill remembers 90: three digits opaque")
            << Kind::Group << "lineEditGroupFillHexDark" << -1 << QStringList{"#F00"} << "#FFFF0000" << red << red;
        // The remembered alpha comes from the loaded style here: 64 is 40 in hex.
        QTest::newRow("fill loaded with 64") << Kind::Group << "lineEditGroupFillHexLight" << 64
                                             << QStringList{"1A2B3C"} << "#401A2B3C" << QColor(0x1A, 0x2B, 0x3C, 64)
                                             << QColor(0x1A, 0x2B, 0x3C, 64);
        // The first entry sets the alpha to hex 80, which is 128. The second has six digits and so
        // takes that alpha, not the 90 of the rows above.
        QTest::newRow("eight digits set the alpha") << Kind::Group << "lineEditGroupFillHexLight" << -1
                                                    << QStringList{"#801A2B3C", "123456"} << "#80123456"
                                                    << QColor(0x12, 0x34, 0x56, 128) << QColor(0x12, 0x34, 0x56, 128);
        // The swatch stops at the first six digits, 123456 with the remembered alpha 90. Seven
        // digits are neither form, so the text is left as typed and OK is refused.
        QTest::newRow("seven digits") << Kind::Group << "lineEditGroupFillHexDark" << -1 << QStringList{"1234567"}
                                      << "1234567" << QColor(0x12, 0x34, 0x56, 90) << none;
    }

    void hexInput()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(int, loadFillAlpha);
        QFETCH(QStringList, typed);
        QFETCH(QString, finished);
        QFETCH(QColor, swatch);
        QFETCH(QColor, sent);

        StyleDialogHarness h(kind);
        // The cast below is unchecked, so a row may ask for a fill alpha only with Kind::Group.
        if (loadFillAlpha >= 0) {
            // Starting from the default style means the fills' alpha is the one thing that differs
            // from a dialog left as it opens.
            GroupItemStyle style = defaultGroupItemStyle();
            style.fillLight.setAlpha(loadFillAlpha);
            style.fillDark.setAlpha(loadFillAlpha);
            static_cast<GroupItemStyleDialog*>(h.dialog())->setStyle(style);
        }
        QLineEdit* edit = h.field(field);
        QVERIFY(edit);
        // Without a third argument retype also ends the editing, so the text compared below is the
        // rewritten one, such as #FF0000 for #F00.
        for (const QString& keys : typed)
            retype(edit, keys);
        QCOMPARE(edit->text(), finished);
        QCOMPARE(swatchColor(h.swatchOf(field)), swatch);

        ModalAnswerer answerer;
        // An answer is queued just for rows that expect the warning. In the other rows a warning
        // would be reported as unexpected.
        if (!sent.isValid())
            answerer.acknowledgeMessage();
        h.click(QStringLiteral("pushButtonOK"));
        // Zero pending means the queued answer was used, so the warning did appear. The next check
        // is the other half: no pop-up came up that the test had not planned for.
        QCOMPARE(answerer.pending(), 0);
        QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join(u'\n')));
        if (sent.isValid()) {
            QCOMPARE(h.emits, 1);
            QCOMPARE(h.sentColor(field), sent);
            QCOMPARE(h.finishedResult, int(QDialog::Accepted));
        } else {
            // A refused OK sends nothing and leaves the dialog open, with the bad text still there
            // to be corrected.
            QCOMPARE(h.emits, 0);
            QCOMPARE(h.finishedCount, 0);
            // The recorded message is the box's title and its text, joined by a bar.
            QCOMPARE(answerer.messages(),
                     QStringList{QStringLiteral("Invalid colors | Please enter valid hex colors for all fields.")});
            QCOMPARE(edit->text(), finished);
        }
    }

    // The swatch follows valid text at once, before editing finishes; the text is not rewritten while typing.
    void swatchFollowsTyping()
    {
        StyleDialogHarness h(Kind::Group);
        QLineEdit* edit = h.field(QStringLiteral("lineEditGroupBorderHexLight"));
        // The false leaves the editing open, so #0F0 must still read as typed, not as #00FF00.
        retype(edit, QStringLiteral("#0F0"), false);
        QCOMPARE(edit->text(), QStringLiteral("#0F0"));
        QCOMPARE(swatchColor(h.swatchOf(edit->objectName())), QColor(0, 255, 0));
        // This leaves #0F, which is no colour. The swatch has to keep the last valid one.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(swatchColor(h.swatchOf(edit->objectName())), QColor(0, 255, 0));
    }

    void pickedColor_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("picked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("sent");
        // In hex this is 0A, 14, 1E with alpha 80. Rows without alpha show #0A141E and send an
        // opaque colour; the fill row shows #800A141E and sends all four parts.
        const QColor translucent(10, 20, 30, 128);
        QTest::newRow("text row drops alpha") << Kind::Text << "lineEditTextHexDark" << translucent << "#0A141E"
                                              << QColor(10, 20, 30);
        QTest::newRow("entity row drops alpha") << Kind::Colors << "lineEditFgHexDark" << translucent << "#0A141E"
                                                << QColor(10, 20, 30);
        QTest::newRow("group title row drops alpha") << Kind::Group << "lineEditGroupTextHexLight" << translucent
                                                     << "#0A141E" << QColor(10, 20, 30);
        QTest::newRow("group fill row keeps alpha") << Kind::Group << "lineEditGroupFillHexLight" << translucent
                                                    << "#800A141E" << translucent;
    }

    // A colour with alpha from the chooser: the swatch shows the alpha, the text and the value follow the row.
    void pickedColor()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(QColor, picked);
        QFETCH(QString, text);
        QFETCH(QColor, sent);
        StyleDialogHarness h(kind);
        ModalAnswerer answerer;
        // Queued before the click, since the chooser is opened and answered while click() runs.
        answerer.pickColor(picked);
        h.pickOf(field)->click();
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(h.field(field)->text(), text);
        // Compared with the picked colour and not with the sent one: in a row without alpha the
        // swatch keeps 128 while the value sent is opaque.
        QCOMPARE(swatchColor(h.swatchOf(field)), picked);
        h.click(QStringLiteral("pushButtonOK"));
        QCOMPARE(h.emits, 1);
        QCOMPARE(h.sentColor(field), sent);
        QVERIFY(answerer.unexpected().isEmpty());
    }

    void cancelledChooserChangesNothing()
    {
        StyleDialogHarness h(Kind::Group);
        const QString field = QStringLiteral("lineEditGroupFillHexDark");
        // The starting text and swatch are read from the form, so the test doesn't depend on what
        // the default fill is.
        const QString before = h.field(field)->text();
        const QColor swatch = swatchColor(h.swatchOf(field));
        ModalAnswerer answerer;
        answerer.cancelColor();
        h.pickOf(field)->click();
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(h.field(field)->text(), before);
        QCOMPARE(swatchColor(h.swatchOf(field)), swatch);
    }

    // The chooser opens on the row's colour, or white when the row holds none.
    void chooserStartsFromTheRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QColor>("initial");
        QTest::newRow("valid") << "#123456" << QColor(0x12, 0x34, 0x56);
        // Typing 1234 passes through 123, so a valid colour was there a moment before. The chooser
        // has to go by the text as it now stands and start from white, not from #112233.
        QTest::newRow("invalid") << "1234" << QColor(Qt::white);
    }

    void chooserStartsFromTheRow()
    {
        QFETCH(QString, typed);
        QFETCH(QColor, initial);
        StyleDialogHarness h(Kind::Text);
        const QString field = QStringLiteral("lineEditTextHexLight");
        retype(h.field(field), typed);
        QColor seen;
        QString title;
        ModalAnswerer answerer;
        // The chooser's state can be read only while it is open, so this test brings its own
        // handler. It returns false for a window that is not a colour chooser, and true once it
        // has read the colour and title and closed it.
        answerer.then([&](QWidget* modal) {
            auto* chooser = qobject_cast<QColorDialog*>(modal);
            if (!chooser)
                return false;
            seen = chooser->currentColor();
            title = chooser->windowTitle();
            // Rejecting closes the chooser without changing the row, and lets the click below
            // return.
            chooser->reject();
            return true;
        });
        h.pickOf(field)->click();
        // rgb() leaves alpha out of the comparison. If the handler never ran, seen is still
        // invalid and reads as black, which matches neither row.
        QCOMPARE(seen.rgb(), initial.rgb());
        QCOMPARE(title, QStringLiteral("Choose text-item color (light theme)"));
    }

    void applyRoad_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("button");
        // The index set in the apply-to box; -1 clears its selection.
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<bool>("useForNew");
        QTest::addColumn<int>("emits");
        QTest::addColumn<int>("target");
        // How many times the dialog is expected to finish: once for OK and Cancel, not at all for
        // Apply, which keeps it open.
        QTest::addColumn<int>("finished");
        // Six rows for each of the three dialogs. The kind goes into the row name so that a
        // failure tells which dialog it came from.
        for (Kind kind : {Kind::Text, Kind::Group, Kind::Colors}) {
            const QString k = kind == Kind::Text ? "text" : kind == Kind::Group ? "group" : "colors";
            QTest::newRow(qPrintable(k + " OK selected item")) << kind << "pushButtonOK" << 0 << false << 1 << 0 << 1;
            QTest::newRow(qPrintable(k + " Apply selected items, for new"))
                << kind << "pushButtonApply" << 1 << true << 1 << 1 << 0;
            QTest::newRow(qPrintable(k + " OK all")) << kind << "pushButtonOK" << 2 << true << 1 << 2 << 1;
            QTest::newRow(qPrintable(k + " Apply defaults only")) << kind << "pushButtonApply" << 3 << false << 1
                                                                  << 3 << 0;
            // With nothing selected in the box the dialog sends 2, the same target as the "OK all"
            // row, and not -1.
            QTest::newRow(qPrintable(k + " OK no current item")) << kind << "pushButtonOK" << -1 << false << 1 << 2
                                                                 << 1;
            // Nothing is sent, so lastTarget must still read -100, a value that is no index of the
            // box. The index and flag set in this row must not leak out.
            QTest::newRow(qPrintable(k + " Cancel")) << kind << "pushButtonCancel" << 1 << true << 0 << -100 << 1;
        }
    }

    // OK and Apply send the value with the apply-to index and the flag; Cancel sends nothing.
    void applyRoad()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, button);
        QFETCH(int, comboIndex);
        QFETCH(bool, useForNew);
        QFETCH(int, emits);
        QFETCH(int, target);
        QFETCH(int, finished);
        StyleDialogHarness h(kind);
        h.applyCombo()->setCurrentIndex(comboIndex);
        h.useNewBox()->setChecked(useForNew);
        h.click(button);
        QCOMPARE(h.emits, emits);
        QCOMPARE(h.lastTarget, target);
        // The flag means something only if a value was sent, so the Cancel rows skip it.
        if (emits)
            QCOMPARE(h.lastFlag, useForNew);
        QCOMPARE(h.finishedCount, finished);
        // Apply leaves no result to compare. OK gives 1, Cancel gives 0.
        if (finished)
            QCOMPARE(h.finishedResult, button == "pushButtonOK" ? 1 : 0);
    }

    void settersReachTheForm()
    {
        for (Kind kind : {Kind::Text, Kind::Group, Kind::Colors}) {
            StyleDialogHarness h(kind);
            // Four entries make 3 a valid index below, and the box starts unchecked, so the checks
            // after the setters show a real change.
            QCOMPARE(h.applyCombo()->count(), 4);
            QVERIFY(!h.useNewBox()->isChecked());
            // The setters are reached through the concrete type of each dialog. The entity
            // dialog's flag setter has a name of its own, setUseForNewEntities.
            if (auto* d = qobject_cast<TextItemStyleDialog*>(h.dialog())) {
                d->setApplyTarget(3);
                d->setUseForNew(true);
            } else if (auto* g = qobject_cast<GroupItemStyleDialog*>(h.dialog())) {
                g->setApplyTarget(3);
                g->setUseForNew(true);
            } else if (auto* c = qobject_cast<ColorsDialog*>(h.dialog())) {
                c->setApplyTarget(3);
                c->setUseForNewEntities(true);
            }
            QCOMPARE(h.applyCombo()->currentIndex(), 3);
            QVERIFY(h.useNewBox()->isChecked());
            QVERIFY(h.dialog()->isModal());
            QVERIFY(!(h.dialog()->windowFlags() & Qt::WindowContextHelpButtonHint));
        }
    }

    void pickButtons()
    {
        for (Kind kind : {Kind::Text, Kind::Group, Kind::Colors}) {
            StyleDialogHarness h(kind);
            // The pattern matches anywhere in the object name, so it finds the hex fields and
            // leaves out other line edits. The text dialog has one colour for each theme, the
            // other two have three for each.
            const auto edits = h.dialog()->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("Hex")));
            QCOMPARE(edits.size(), kind == Kind::Text ? 2 : 6);
            for (QLineEdit* edit : edits) {
                QPushButton* pick = h.pickOf(edit->objectName());
                QVERIFY(pick);
                QVERIFY(pick->text().isEmpty());
                QVERIFY(pick->isFlat());
                QCOMPARE(pick->toolTip(), QStringLiteral("Pick color"));
                QCOMPARE(pick->iconSize(), QSize(16, 16));
                QVERIFY(!pick->icon().isNull());
                QCOMPARE(pick->cursor().shape(), Qt::PointingHandCursor);
                // Just the group fill rows take alpha, and their placeholder shows it with two
                // digits in front.
                const bool fill = edit->objectName().contains(QStringLiteral("GroupFill"));
                QCOMPARE(edit->placeholderText(), fill ? QStringLiteral("#AARRGGBB") : QStringLiteral("#RRGGBB"));
            }
        }
    }

    void previewPixels_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRectF>("sceneRect");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("grid");
        const QColor lightBg(0xFF, 0xFF, 0xFF), lightGrid(0xEB, 0xEB, 0xEB);
        const QColor darkBg(0x1A, 0x1A, 0x1A), darkGrid(0x3C, 0x3C, 0x3C);
        QTest::newRow("text light") << Kind::Text << false << QRectF(0, 0, 240, 160) << lightBg << lightGrid;
        QTest::newRow("text dark") << Kind::Text << true << QRectF(0, 0, 240, 160) << darkBg << darkGrid;
        QTest::newRow("group light") << Kind::Group << false << QRectF(0, 0, 260, 200) << lightBg << lightGrid;
        QTest::newRow("group dark") << Kind::Group << true << QRectF(0, 0, 260, 200) << darkBg << darkGrid;
        QTest::newRow("colors light") << Kind::Colors << false << QRectF(0, 0, 260, 220) << lightBg << lightGrid;
        QTest::newRow("colors dark") << Kind::Colors << true << QRectF(0, 0, 260, 220) << darkBg << darkGrid;
    }

    // Each preview scene: its theme's background with a grid line every 16 units, whatever the theme shown.
    void previewPixels()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, dark);
        QFETCH(QRectF, sceneRect);
        QFETCH(QColor, background);
        QFETCH(QColor, grid);
        // The previews never follow the current diagram theme.
        const ThemeColors savedColors = ThemeManager::instance().colors();
        // The kind is saved along with the colours because restoreColors needs both.
        const ThemeKind savedKind = ThemeManager::instance().kind();
        // The opposite theme is set while the dialog is built. A dark preview that took its
        // colours from the current theme would then come out light.
        ThemeManager::instance().setTheme(dark ? ThemeKind::Light : ThemeKind::Dark);
        StyleDialogHarness h(kind);
        // Restored before the first check, because a failing check leaves the function at once and
        // later tests would run with the wrong theme.
        ThemeManager::instance().restoreColors(savedColors, savedKind);
        auto* view = h.child<QGraphicsView>(dark ? QStringLiteral("graphicsViewDark") : QStringLiteral("graphicsViewLight"));
        QVERIFY(view && view->scene());
        QVERIFY(qobject_cast<PreviewScene*>(view->scene()));
        QCOMPARE(view->scene()->sceneRect(), sceneRect);
        QVERIFY(!view->isInteractive());
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QImage image(sceneRect.size().toSize(), QImage::Format_ARGB32);
        // Magenta is neither the background nor the grid colour, so a pixel the scene leaves
        // unpainted can't pass.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // Target and source have the same size and both start at the origin, so pixel (x, y) is
        // scene point (x, y) and the points below can be read as scene units.
        view->scene()->render(&painter, QRectF(QPointF(0, 0), sceneRect.size()), sceneRect);
        // Painting has to be finished before the pixels are read.
        painter.end();
        // Points between the lines: 8 is the middle of the first cell and 40 is 2 * 16 + 8. The
        // last lies 6 in from the far corner; in a 240 by 160 scene that is (234, 154), 10 past a
        // line both ways, so the background must reach that far.
        for (const QPoint& p : {QPoint(8, 8), QPoint(40, 8), QPoint(8, 40), QPoint(sceneRect.width() - 6, sceneRect.height() - 6)})
            QCOMPARE(image.pixelColor(p), background);
        // Each point has one coordinate on a multiple of 16 (0, 16, 32 or 48) and the other
        // between lines, so both upright and level lines are tested, the edges at 0 included.
        for (const QPoint& p : {QPoint(0, 8), QPoint(16, 8), QPoint(32, 5), QPoint(8, 0), QPoint(8, 16), QPoint(5, 48)})
            QCOMPARE(image.pixelColor(p), grid);
    }

    // Shown and resized, each view shows its whole scene rectangle, aspect ratio kept.
    void previewsFitTheirViews()
    {
        for (Kind kind : {Kind::Text, Kind::Group, Kind::Colors}) {
            StyleDialogHarness h(kind);
            h.dialog()->show();
            QVERIFY(QTest::qWaitForWindowExposed(h.dialog()));
            for (const QSize& size : {QSize(920, 620), QSize(1180, 780)}) {
                h.dialog()->resize(size);
                // Lets the resize reach the views before their transforms are read.
                QCoreApplication::processEvents();
                for (const char* name : {"graphicsViewLight", "graphicsViewDark"}) {
                    auto* view = h.child<QGraphicsView>(QString::fromLatin1(name));
                    const QTransform t = view->transform();
                    // Equal scales across and down mean the scene isn't stretched.
                    QVERIFY(qAbs(t.m11() - t.m22()) < 1e-9);
                    const QRectF shown = view->mapFromScene(view->scene()->sceneRect()).boundingRect();
                    const QRect port = view->viewport()->rect();
                    // The one-pixel margin allows for rounding when scene points are mapped to
                    // whole pixels.
                    QVERIFY2(port.adjusted(-1, -1, 1, 1).contains(shown.toRect()), name);
                    // Lying inside the view is not enough, as a tiny scene would do so too. One
                    // side has to fill the view to within 3 pixels: a 240 by 160 scene in a 300 by
                    // 300 view grows by 1.25 to 300 by 200, so the width fits and the height stays
                    // short.
                    QVERIFY(qAbs(shown.width() - port.width()) <= 3 || qAbs(shown.height() - port.height()) <= 3);
                }
            }
            h.dialog()->hide();
        }
    }
};

TESSVAR_TEST(ColorRowsTest)
#include "ColorRowsTest.moc"
