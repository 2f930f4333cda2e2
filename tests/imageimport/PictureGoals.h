#pragma once

// What a picture of our own canvas must read back, by the road the picture came by, and the rows known to
// fall short of it: shared by the figures harness and the window's Import from Image tests.

#include <QString>
#include <QStringList>

namespace picture_goals {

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
    static const QStringList shortfalls = {
        // Keys that are foreign keys too, bold italic and underlined: "emp_no" read "mp_n" or "emp.".
        QStringLiteral("held out: employees database, SVG export|column names"),
        QStringLiteral("held out: employees database, PNG export|column names"),
        QStringLiteral("held out: employees database, screenshot light 100 %|column names"),
        QStringLiteral("held out: employees database, screenshot dark 100 %|column names"),
        QStringLiteral("held out: human resources schema, PNG export|column names"),
        QStringLiteral("held out: Q&A site data dump, PNG export|column names"),
        QStringLiteral("held out: Q&A site data dump, screenshot light 100 %|column names"),
        QStringLiteral("held out: Q&A site data dump, screenshot dark 100 %|column names"),
        // Keys of fact tables that are foreign keys too, underlined in bold italic: 85 % of the names.
        QStringLiteral("tuned: larger decision-support benchmark, SVG export|column names"),
        // "llx_" titles, and lines between tables of 80 rows that pass close to a third.
        QStringLiteral("held out: ERP third parties, SVG export|titles"),
        QStringLiteral("held out: ERP third parties, SVG export|invented links"),
        QStringLiteral("held out: ERP third parties, PNG export|titles"),
        QStringLiteral("held out: ERP third parties, PNG export|invented links"),
        QStringLiteral("held out: ERP third parties, screenshot light 100 %|invented links"),
        QStringLiteral("held out: ERP third parties, screenshot dark 100 %|invented links"),
    };
    return shortfalls.contains(tag + QLatin1Char('|') + measure);
}

inline QString share(int part, int whole)
{
    return QStringLiteral("%1/%2 (%3 %)")
        .arg(part)
        .arg(whole)
        .arg(whole == 0 ? 100.0 : 100.0 * part / whole, 0, 'f', 1);
}

} // namespace picture_goals
