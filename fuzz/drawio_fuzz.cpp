// The draw.io import over arbitrary bytes; what it reads is written out and read again, and must come
// back with as many entities.
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const QJsonObject diagram = drawioBytesToDiagramJson(bytes, &error);
    if (diagram.isEmpty()) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QString text = diagramJsonToDrawio(diagram);
    const QJsonObject back = drawioBytesToDiagramJson(text.toUtf8(), &error);
    if (back.value(QStringLiteral("entities")).toArray().size()
        != diagram.value(QStringLiteral("entities")).toArray().size())
        std::abort();
    return 0;
}
