// One Mermaid table of 4,000 and of 40,000 `int` rows (a key row first, every hundredth row unique)
// through the window as a user goes: Import from Mermaid, one row added on the canvas, Save As, then
// Open of the saved file, each timed from the command until the busy overlay is down. The ratios show
// how each step grows with the rows (linear: 10).
#include "app/BusySpinnerWidget.h"
#include "app/ExchangeCommands.h"
#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "ui/FileDialogSeam.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform's notes on each window would bury the figures.
    if (type == QtDebugMsg || message.startsWith(QLatin1String("This plugin does not support")))
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

QByteArray wideTable(int rows)
{
    QByteArray out = "erDiagram\n    WIDE {\n        int id PK\n";
    for (int r = 1; r < rows; ++r)
        out += QByteArray("        int column_") + QByteArray::number(r) + (r % 100 == 0 ? " UK\n" : "\n");
    return out + "    }\n";
}

// Milliseconds from `command` until the overlay is down again.
template <typename F> double untilIdle(MainWindow& window, F&& command)
{
    QElapsedTimer timer;
    timer.start();
    command();
    while (window.spinner()->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

struct Times {
    double import = 0;
    double addRow = 0;
    double saveAs = 0;
    double open = 0;
};

Times run(int rows)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("wide.mmd"));
    const QString saved = dir.filePath(QStringLiteral("wide.json"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(wideTable(rows)) < 0)
        return {};
    file.close();
    QString answer;
    setFileDialogAnswerForTesting([&answer](const FileDialogRequest&) { return answer; });
    Times times;
    {
        MainWindow window;
        window.show();
        QCoreApplication::processEvents();
        answer = source;
        times.import = untilIdle(window, [&] { window.exchange()->run(ExchangeCommands::MermaidImport); });
        EntityItem* entity = nullptr;
        for (QGraphicsItem* item : window.scene()->items()) {
            if (item->type() == EntityItem::Type)
                entity = static_cast<EntityItem*>(item);
        }
        if (!entity)
            return {};
        // The model's table follows the new row at once, pairing every row with its column.
        times.addRow = untilIdle(window, [&] {
            entity->addAttribute(QStringLiteral("added"), QStringLiteral("int"), false, false, false, false);
        });
        answer = saved;
        times.saveAs = untilIdle(window, [&] { window.files()->saveDiagramAs(); });
    }
    {
        MainWindow window;
        window.show();
        QCoreApplication::processEvents();
        answer = saved;
        times.open = untilIdle(window, [&] { window.files()->loadDiagram(); });
        if (window.scene()->tableCount() != 1)
            times.open = -1;
    }
    setFileDialogAnswerForTesting(nullptr);
    if (QFileInfo(saved).size() < rows * 20)
        times.saveAs = -1;
    return times;
}

} // namespace

class WideTableBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInstallMessageHandler(dropDebugMessages); }
    void growth();
};

// Budget: each step of the 40,000 rows within a few seconds in a Release build, growing near linearly.
void WideTableBench::growth()
{
    const Times small = run(4000);
    const Times large = run(40000);
    QVERIFY(small.import > 0 && small.addRow > 0 && small.saveAs > 0 && small.open > 0);
    QVERIFY(large.import > 0 && large.addRow > 0 && large.saveAs > 0 && large.open > 0);
    qInfo("Mermaid import: 4,000 rows %.0f ms, 40,000 rows %.0f ms, ratio %.1f", small.import, large.import,
          large.import / small.import);
    qInfo("Row added:      4,000 rows %.0f ms, 40,000 rows %.0f ms, ratio %.1f", small.addRow, large.addRow,
          large.addRow / small.addRow);
    qInfo("Save As:        4,000 rows %.0f ms, 40,000 rows %.0f ms, ratio %.1f", small.saveAs, large.saveAs,
          large.saveAs / small.saveAs);
    qInfo("Open:           4,000 rows %.0f ms, 40,000 rows %.0f ms, ratio %.1f", small.open, large.open,
          large.open / small.open);
}

QTEST_MAIN(WideTableBench)
#include "WideTableBench.moc"
