/*
 * Times the conversion of a generated diagram to draw.io text and back, and checks how the time
 * grows when the diagram doubles. diagram() makes the JSON, diagramJsonToDrawio() turns it into
 * text, compressedFile() packs that text, and drawioFileToDiagramJson() reads it from a temporary
 * file. write() and read() do this per data row under QBENCHMARK, while scaling() takes its own
 * figures with bestOf() so that it can compare the two sizes.
 */
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <time.h>
#include <zlib.h>

// The draw.io exchange of a large diagram: 1,000 entities with 12 rows each and 1,500 relationships
// written as draw.io, compressed as draw.io stores a page (percent-encoding, raw deflate, Base64) and
// read back from the file; 2,000 entities should take at most 2.5 times as long as 1,000.
class DrawioBench : public QObject {
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void scaling();

private:
    static QJsonObject diagram(int entities);
    static QByteArray compressedFile(const QString& drawio);
    static qint64 bestOf(int times, const std::function<void()>& work);
};

QJsonObject DrawioBench::diagram(int count)
{
    QJsonArray entities;
    for (int i = 0; i < count; ++i) {
        QJsonArray rows;
        rows.append(QJsonObject { { "name", "id" }, { "type", "bigint" }, { "isPrimaryKey", true } });
        for (int r = 1; r < 12; ++r) {
            // Rows 3, 6 and 9 are integer, the others varchar of ten times their number: r = 4
            // gives varchar(40).
            QJsonObject row { { "name", QStringLiteral("column_%1_%2").arg(i).arg(r) },
                              { "type", r % 3 ? QStringLiteral("varchar(%1)").arg(r * 10) : QStringLiteral("integer") } };
            if (r == 11)
                row.insert("isForeignKey", true);
            rows.append(row);
        }
        entities.append(QJsonObject { { "id", QStringLiteral("entity-%1").arg(i) },
                                      { "title", QStringLiteral("table_%1").arg(i) },
                                      { "x", 260.0 * (i % 40) },
                                      { "y", 480.0 * (i / 40) },
                                      { "attributes", rows } });
    }
    QJsonArray edges;
    for (int e = 0; e < count * 3 / 2; ++e) {
        const int from = e % count;
        // Past count the pairs start over: with 1,000 entities, edges 0 and 1000 both run from
        // entity-0 to entity-1 and differ only in their id. The edge count checked in read()
        // therefore needs parallel edges to be kept apart.
        const int to = (e * 7 + 1) % count;
        edges.append(QJsonObject { { "id", QStringLiteral("edge-%1").arg(e) },
                                   { "from", QStringLiteral("entity-%1").arg(from) },
                                   { "to", QStringLiteral("entity-%1").arg(to) },
                                   { "startCard", e % 4 },
                                   { "endCard", (e + 1) % 4 } });
    }
    return QJsonObject { { "entities", entities }, { "edges", edges } };
}

QByteArray DrawioBench::compressedFile(const QString& drawio)
{
    // The model element alone, as draw.io compresses it.
    const qsizetype start = drawio.indexOf("<mxGraphModel");
    const qsizetype end = drawio.indexOf("</mxGraphModel>") + int(strlen("</mxGraphModel>"));
    const QByteArray model = drawio.mid(start, end - start).toUtf8().toPercentEncoding();
    z_stream stream {};
    // Window bits of -15 give raw deflate, without the zlib header and checksum.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() is the worst-case size, so one deflate() call with Z_FINISH can take all the
    // input without a loop for more output.
    QByteArray deflated(int(deflateBound(&stream, uLong(model.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(model.constData()));
    stream.avail_in = uInt(model.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
    stream.avail_out = uInt(deflated.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes produced; the unused zeros would otherwise end up in the Base64
    // text.
    deflated.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return "<mxfile host=\"bench\"><diagram id=\"p\" name=\"Page-1\">" + deflated.toBase64() + "</diagram></mxfile>";
}

// The best of several runs, in milliseconds of the thread's processor time: on a busy machine the wall
// clock also counts the time other processes ran.
qint64 DrawioBench::bestOf(int times, const std::function<void()>& work)
{
    // Each reading is cut to whole milliseconds, 2 s and 345,678,901 ns becoming 2345, so short
    // work can measure as 0. Work done on other threads is not counted.
    const auto now = [] {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    };
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < times; ++i) {
        const qint64 start = now();
        work();
        best = std::min(best, now() - start);
    }
    return best;
}

// The column's name and type must match the QFETCH in write() and read(), which run once for each
// row.
void DrawioBench::write_data()
{
    QTest::addColumn<int>("entities");
    QTest::newRow("1000 entities") << 1000;
    QTest::newRow("2000 entities") << 2000;
}

void DrawioBench::write()
{
    QFETCH(int, entities);
    // Built outside the QBENCHMARK block, which may run many times, so that only the conversion is
    // timed.
    const QJsonObject input = diagram(entities);
    QString text;
    QBENCHMARK
    {
        text = diagramJsonToDrawio(input);
    }
    QVERIFY(!text.isEmpty());
}

void DrawioBench::read_data()
{
    write_data();
}

void DrawioBench::read()
{
    QFETCH(int, entities);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.drawio");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(compressedFile(diagramJsonToDrawio(diagram(entities))));
    // Closing flushes the buffered bytes; the reader gets only the path and could otherwise find
    // the file short.
    file.close();
    QJsonObject result;
    QBENCHMARK
    {
        result = drawioFileToDiagramJson(path, nullptr);
    }
    QCOMPARE(result.value("entities").toArray().size(), entities);
    QCOMPARE(result.value("edges").toArray().size(), entities * 3 / 2);
}

void DrawioBench::scaling()
{
    QTemporaryDir dir;
    qint64 writeMs[2] = {};
    qint64 readMs[2] = {};
    const int counts[2] = { 1000, 2000 };
    for (int i = 0; i < 2; ++i) {
        const QJsonObject input = diagram(counts[i]);
        QString text;
        // The text of the last run stays in place and is what gets compressed for the read
        // measurement below.
        writeMs[i] = bestOf(3, [&] { text = diagramJsonToDrawio(input); });
        const QString path = dir.filePath(QStringLiteral("bench-%1.drawio").arg(counts[i]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = compressedFile(text);
        file.write(bytes);
        file.close();
        readMs[i] = bestOf(3, [&] { drawioFileToDiagramJson(path, nullptr); });
        qInfo("%d entities: draw.io text %lld bytes, file %lld bytes; write %lld ms, read %lld ms", counts[i],
              qint64(text.toUtf8().size()), qint64(bytes.size()), writeMs[i], readMs[i]);
    }
    QVERIFY2(writeMs[0] < 500, "1,000 entities are written in under 500 ms");
    QVERIFY2(readMs[0] < 1500, "1,000 entities are read back in under 1.5 s");
    // The floor of 1 ms keeps a reading of 0 from making the limit 0. A read of 40 ms for 1,000
    // entities allows 100 ms for 2,000.
    QVERIFY2(readMs[1] <= 2.5 * std::max<qint64>(readMs[0], 1), "reading 2,000 entities scales");
    QVERIFY2(writeMs[1] <= 2.5 * std::max<qint64>(writeMs[0], 1), "writing 2,000 entities scales");
}

QTEST_MAIN(DrawioBench)
#include "DrawioBench.moc"
