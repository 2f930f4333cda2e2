// Any bytes as a project file: a project document is loaded into the model; what the model writes must
// load again and be written back unchanged.
#include "model/ProjectItem.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject root = document.object();
    ProjectItem project;
    const bool loaded = project.loadDocument(root);
    if (loaded != ProjectItem::isProjectDocument(root))
        std::abort();
    if (!loaded)
        return 0;
    const QJsonObject written = project.toDocument();
    ProjectItem again;
    if (!again.loadDocument(written))
        std::abort();
    if (again.toDocument() != written)
        std::abort();
    return 0;
}
