#pragma once

// What a picture of our own canvas must read back, by the road the picture came by, and the rows known to
// fall short of it: shared by the figures harness and the window's Import from Image tests.

#include "imageimport/WindowsOcr.h"

#include <QDebug>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace picture_goals {

// Under CI the OCR engine must be there; elsewhere a run without it skips the figures.
inline bool ocrRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Whether the OCR engine reads anything of a plain line of text: without it the figures mean nothing.
inline bool engineReads()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, 40), QStringLiteral("customer orders"));
    }
    return !recognizePictureWords(image).isEmpty();
}

enum class Road { Svg, Png, Light100, Dark100, Light50, Dark50 };

inline const QList<Road>& allRoads()
{
    static const QList<Road> roads = {Road::Svg,     Road::Png,     Road::Light100,
                                      Road::Dark100, Road::Light50, Road::Dark50};
    return roads;
}

inline const char* roadName(Road road)
{
    switch (road) {
    case Road::Svg:
        return "SVG export";
    case Road::Png:
        return "PNG export";
    case Road::Light100:
        return "screenshot light 100 %";
    case Road::Dark100:
        return "screenshot dark 100 %";
    case Road::Light50:
        return "screenshot light 50 %";
    case Road::Dark50:
        return "screenshot dark 50 %";
    }
    return "";
}

inline bool isScreenshot(Road road)
{
    return road != Road::Svg && road != Road::Png;
}

inline bool isDark(Road road)
{
    return road == Road::Dark100 || road == Road::Dark50;
}

inline double zoomOf(Road road)
{
    return road == Road::Light50 || road == Road::Dark50 ? 0.5 : 1.0;
}

// The goals a picture of our own canvas must reach, by the road it came by.
struct Floors {
    double titles;
    double columnNames; // negative where none is asked
    double types;
    double inventedPerRelationship;
};

inline Floors floorsOf(Road road)
{
    switch (road) {
    case Road::Svg:
    case Road::Png:
        return {0.98, 0.95, 0.95, 0.0};
    case Road::Light100:
    case Road::Dark100:
        return {0.95, 0.90, -1, 0.05};
    case Road::Light50:
    case Road::Dark50:
        return {0.80, -1, -1, 0.10};
    }
    return {};
}

// Rows that do not yet reach a goal, as "set: sample, road|measure": their figures are reported, not held.
inline bool isShortOfGoal(const QString& tag, QLatin1String measure)
{
    // Every sample's rows reach their goals now (the reserve set's monster encyclopaedia on PNG last); a row
    // found short of one is named here with its reason.
    static const QStringList shortfalls = {};
    return shortfalls.contains(tag + QLatin1Char('|') + measure);
}

// Whether a row holds a goal's `measure`: where it is reached, or where the row is known to fall short of
// it (then its reaching it is said, so that the list can shrink).
inline bool holdsGoal(const QString& tag, bool reached, const char* measure)
{
    if (isShortOfGoal(tag, QLatin1String(measure))) {
        if (reached)
            qInfo("now reached: %s, %s", qPrintable(tag), measure);
        return true;
    }
    return reached;
}

inline QString share(int part, int whole)
{
    return QStringLiteral("%1/%2 (%3 %)")
        .arg(part)
        .arg(whole)
        .arg(whole == 0 ? 100.0 : 100.0 * part / whole, 0, 'f', 1);
}

} // namespace picture_goals
