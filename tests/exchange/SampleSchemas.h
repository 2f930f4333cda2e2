#pragma once

// Public sample schemas transcribed as a schema generator writes them (tests/exchange/samples): every
// relationship labelled with the child's foreign-key columns.

#include "diagram/scene/ERScene.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

namespace sample_schemas {

struct Sample {
    const char* name;
    QString file;
    int tables;
    int relationships;
};

inline const QList<Sample>& samples()
{
    static const QList<Sample> list = {
        // Two keys between store and staff, and two from film to language; a comment line names erDiagram.
        {"film rental store", QStringLiteral("film-rental-store.mmd"), 16, 22},
        // Employee reports to an employee; front matter before the diagram.
        {"music store", QStringLiteral("music-store.mmd"), 11, 11},
        // Upper-case key names, composite keys, DECIMAL(15,2), a two-column key; inside a Markdown fence.
        {"decision-support benchmark", QStringLiteral("decision-support-benchmark.mmd"), 8, 8},
        // Employees reports to Employees; "Order Details" a title in brackets; front matter and comments.
        {"trading company", QStringLiteral("trading-company.mmd"), 13, 13},
        // Titles with their schema in brackets; two keys from a bill of materials to its product, from a
        // rate to its currency, from an order to its address; a two-column key.
        {"manufacturing company", QStringLiteral("manufacturing-company.mmd"), 68, 90},
        // Fact tables that join date_dim, customer, customer_demographics and customer_address several times.
        {"larger decision-support benchmark", QStringLiteral("decision-support-large.mmd"), 24, 103},
    };
    return list;
}

// Samples no threshold was tuned on: a check that what was tuned on the ones above holds elsewhere.
inline const QList<Sample>& heldOutSamples()
{
    static const QList<Sample> list = {
        // Composite primary keys whose columns are foreign keys too; two link tables between one pair.
        {"employees database", QStringLiteral("employees-database.mmd"), 6, 6},
        // A manager is an employee; departments and employees join each other both ways, both through a
        // manager_id; a history table keyed on (employee_id, start_date) with three parents; NUMBER(8,2).
        {"human resources schema", QStringLiteral("hr-schema.mmd"), 7, 10},
        // Every table keys on Id; two lines from Posts to itself, two from Users to Posts, two from Posts to
        // the link table and two to Tags; front matter.
        {"Q&A site data dump", QStringLiteral("qa-site-dump.mmd"), 8, 15},
        // Tables of 78 and 82 rows; five lines from the user table to itself, one from the third-party
        // table to itself; a creating and a modifying user on four tables; two tables joined both ways.
        {"ERP third parties", QStringLiteral("erp-third-parties.mmd"), 12, 31},
        // Titles with their schema in brackets; a people table most tables name as LastEditedBy, People
        // itself too; up to five keys from one table to People; two self-references on the sales side.
        {"wholesale importers", QStringLiteral("wholesale-importers.mmd"), 31, 98},
        // A chart of accounts of 64 columns with three lines to itself beside an employee table of 51 with
        // two; a journal line with two keys to the account.
        {"general ledger", QStringLiteral("general-ledger.mmd"), 9, 26},
        // Link tables with two keys to one parent: routes and flights to airports, follows and messages to
        // users, rates to currencies.
        {"flights and followers", QStringLiteral("flights-and-followers.mmd"), 10, 16},
        // 34 tables labelled with verbs, not with the child's columns; a department and its head physician
        // join each other both ways.
        {"hospital", QStringLiteral("hospital-verbs.mmd"), 34, 57},
        // Written for the picture import: names of digits and underscores (emp_no, w2_box12a, zip_5_4),
        // keys of three columns that are foreign keys too, titles with their schema in square brackets.
        {"payroll ledger", QStringLiteral("payroll-ledger.mmd"), 7, 7},
        // Written for the picture import: a table of 64 columns, titles with words in round brackets, a
        // self-reference and two relationships from one table to another.
        {"sensor telemetry", QStringLiteral("sensor-telemetry.mmd"), 4, 5},
        // Mixed-case names with digits (addressLine1), lines labelled with verbs; an employee reports to an
        // employee; order lines and payments keyed on two columns, the first a foreign key.
        {"scale-model retailer", QStringLiteral("classic-models-verbs.mmd"), 8, 8},
        // Short names with underscores (au_lname, ytd_sales); link and sales tables keyed on their foreign
        // keys; a one-to-one table keyed on its parent's key; tables without a primary key.
        {"book publishers", QStringLiteral("book-publishers.mmd"), 11, 10},
        // An order of 134 columns beside lines of 59 and payments of 54; names of digits and underscores
        // (cc_last_4); an order line's parent line; one store named by five tables.
        {"web shop sales", QStringLiteral("web-shop-sales.mmd"), 14, 21},
        // 31 tables titled with their schema (dbo.DimDate), names in mixed case; four self-references; two
        // facts that name the date three times; keys made of foreign keys, one of two columns to one parent.
        {"bicycle data warehouse", QStringLiteral("bicycle-warehouse.mmd"), 31, 44},
    };
    return list;
}

// Samples added after the thresholds were last worked on, of shapes the others lack: read only for the
// figures, never tuned on; except the university courses and the baseball statistics, whose pictures the
// reading of short names (ID, one capital alone) was since tuned on, so that their figures count as tuning.
inline const QList<Sample>& checkSamples()
{
    static const QList<Sample> list = {
        // Sections keyed on four columns that teaches and takes name as part of their own keys; two keys
        // from a prerequisite to its course; a classroom named by a two-column key; names like ID and s_ID.
        {"university courses", QStringLiteral("university-courses.mmd"), 11, 13},
        // Results naming races, drivers, constructors and a status; lap times and pit stops keyed on
        // (raceId, driverId, lap or stop); races with 18 columns; names in camel case.
        {"motor-racing results", QStringLiteral("motor-racing-results.mmd"), 14, 23},
        // 40 tables; borders, politics and a sea's merges with two keys to one parent; a river into a
        // river; keys of two and three columns that are foreign keys too; tables without a primary key.
        {"world geography", QStringLiteral("world-geography.mmd"), 40, 62},
        // Teams of 48 columns keyed on three; batting and pitching of 22 and 30 columns keyed on (playerID,
        // yearID, stint); names beginning with a digit (2B); thirteen tables naming the players.
        {"baseball statistics", QStringLiteral("baseball-statistics.mmd"), 17, 24},
    };
    return list;
}

// Samples added once others had started tuning on the check samples; since tuned on in their turn, their
// figures kept apart so that they stay comparable.
inline const QList<Sample>& freshSamples()
{
    static const QList<Sample> list = {
        // Stops inside a parent station; stop times keyed on (trip_id, stop_sequence) and shape points on
        // (shape_id, shape_pt_sequence); transfers keyed on six foreign keys, two each to stops, routes and
        // trips; pathways with two keys to stops; the feed's own types (ID, Enum, Latitude); front matter.
        {"transit feed", QStringLiteral("transit-feed.mmd"), 17, 24},
        // 34 tables, 168 lines, 108 of them to the concept table (up to eight from one table); the concept
        // and its domain, vocabulary and class name each other both ways; a visit detail names itself
        // twice; tables without a primary key.
        {"clinical data model", QStringLiteral("clinical-data-model.mmd"), 34, 168},
        // A post's parent post and a comment's parent comment; a taxonomy naming its term and its parent
        // term; term relationships keyed on two foreign keys; meta tables; names like comment_post_ID.
        {"blogging platform", QStringLiteral("blogging-platform.mmd"), 12, 14},
        // An order of 61 columns with two keys each to country and zone; a category's parent and a path
        // keyed on two keys to the category; a customer and its address naming each other; keys of
        // (parent, language_id) that a child names in part; front matter.
        {"online shop", QStringLiteral("online-shop.mmd"), 23, 39},
    };
    return list;
}

// Samples added once the fresh samples were being tuned on; since tuned on in their turn, their figures
// kept apart so that they stay comparable.
inline const QList<Sample>& unseenSamples()
{
    static const QList<Sample> list = {
        // A flight names a departure and an arrival airport; seats keyed on (aircraft_code, seat_no); a
        // ticket's flights keyed on two foreign keys, named as one two-column key by the boarding pass.
        {"airline bookings", QStringLiteral("airline-bookings.mmd"), 8, 8},
        // A page names its latest revision, a revision its page and its parent revision; slots keyed on
        // two foreign keys and naming the revision twice; a recent change names two revisions.
        {"wiki engine", QStringLiteral("wiki-engine.mmd"), 19, 27},
        // 33 tables; users of 69 columns copying another user's permissions; a topic naming four users and
        // two posts, each post its topic; friends keyed on two keys to users; tables without a primary
        // key; inside a Markdown fence.
        {"forum board", QStringLiteral("forum-board.mmd"), 33, 80},
        // 37 tables; eleven type tables each naming a parent type; an artist naming an area three times;
        // credits keyed on (artist_credit, position); link tables naming two artists; names like entity0.
        {"music metadata", QStringLiteral("music-metadata.mmd"), 37, 60},
        // 41 tables; way nodes keyed on (way_id, sequence_id), relation members on five columns; history
        // tables keyed on (id, version) whose tags name both; a block and an issue naming three users.
        {"map database", QStringLiteral("map-database.mmd"), 41, 57},
        // 51 tables, 96 lines; an issue's parent and root, a project's parent, a message's parent and last
        // reply; an issue relation naming two issues; groups and roles keyed on two keys to one parent.
        {"issue tracker", QStringLiteral("issue-tracker.mmd"), 51, 96},
    };
    return list;
}

// Samples added once the unseen samples were being tuned on: never looked into while tuning, but the
// family history, whose PNG export and screenshots at 100 % were since looked into (keys underlined across
// their descenders and underscores), so that its figures count as tuning.
inline const QList<Sample>& untouchedSamples()
{
    static const QList<Sample> list = {
        // Users of 46 columns; organisations are users, so following, membership and teams name the user
        // table twice; a repository forked from a repository and made from a template; a pull request
        // naming a head and a base repository; a comment naming three issues, three users and a comment.
        {"code forge", QStringLiteral("code-forge.mmd"), 20, 51},
        // Users of 53 columns; a category inside a parent category; role assignments and enrolments naming
        // two users each; a role allowed to assign a role; inside a Markdown fence with front matter.
        {"learning platform", QStringLiteral("learning-platform.mmd"), 20, 31},
        // 32 tables; records keyed on (xref, tree), the tree a foreign key too; a family naming two
        // individuals; a place inside a parent place; settings keyed on owner and name; dates with no key.
        {"family history", QStringLiteral("family-history.mmd"), 32, 41},
        // 34 tables; a host inventory of 72 columns keyed on its host, items of 63; a host naming its proxy
        // and its template, a template link naming two hosts; items naming a template and a master item;
        // dependencies naming two triggers; a graph two items; a recovery naming three events.
        {"network monitoring", QStringLiteral("network-monitoring.mmd"), 34, 54},
    };
    return list;
}

// Samples added once the untouched samples were in use: the check set others' changes were judged on;
// since looked into (the browser history's SVG export, the identity server's PNG export and dark
// screenshot, the monster encyclopaedia's PNG export), so that their figures count as tuning.
inline const QList<Sample>& reserveSamples()
{
    static const QList<Sample> list = {
        // 14 tables; three link tables between users, groups and permissions; the admin log naming a user
        // and a content type; tables that join nothing.
        {"web framework auth", QStringLiteral("web-framework-auth.mmd"), 14, 12},
        // 13 tables; a visit naming the visit it came from and two places; a bookmark inside a parent
        // bookmark; typed input keyed on (place_id, input), the first a foreign key; front matter.
        {"browser history", QStringLiteral("browser-history.mmd"), 13, 15},
        // 29 tables; a visit of 79 columns and a visit action of 45, naming the action table four and seven
        // times; a goal keyed on (idsite, idgoal) that a conversion names as one key; a user invited by a
        // user; archive tables named after their month.
        {"web analytics", QStringLiteral("web-analytics.mmd"), 29, 47},
        // 34 tables in upper case; a realm of 53 columns and its master admin client naming each other; a
        // composite role keyed on two keys to the role table; a group inside a parent group; an execution
        // naming its flow and its sub-flow; inside a Markdown fence with front matter.
        {"identity server", QStringLiteral("identity-server.mmd"), 34, 39},
        // 38 tables; accounts of 48 columns moved to an account; a status replying to and boosting a
        // status; follows, blocks, mutes and notes naming two accounts, a report four; a status and its poll
        // naming each other; link tables keyed on two foreign keys.
        {"social network", QStringLiteral("social-network.mmd"), 38, 75},
        // 47 tables labelled with verbs; a species evolving from a species; type efficacy and language
        // names keyed on two keys to one parent; an evolution naming three species, two items and two
        // types; a learnt move keyed on five columns, four of them foreign keys; front matter.
        {"monster encyclopaedia", QStringLiteral("monster-pokedex.mmd"), 47, 74},
    };
    return list;
}

// Samples added once the reserve samples were in use: the check set others' changes are judged on from
// then, measured only, never tuned on nor looked into.
inline const QList<Sample>& blindSamples()
{
    static const QList<Sample> list = {
        // 23 tables keyed on guids; an account inside a parent account, bill terms and tax tables naming a
        // parent; a book naming two accounts, a price two commodities; an entry naming two accounts, two
        // invoices and two tax tables; tables that join nothing.
        {"personal accounts", QStringLiteral("personal-accounts.mmd"), 23, 38},
        // 15 tables; patrons of 83 columns, a patron guaranteed by a patron; a checkout and a fee naming two
        // patrons, a transfer and an item two libraries; an item type and a library group inside a parent;
        // rules keyed on two foreign keys; front matter.
        {"library catalogue", QStringLiteral("library-catalogue.mmd"), 15, 33},
        // 14 tables labelled with verbs; a group member naming two principals; a calendar shared through its
        // instances; tables that join nothing.
        {"calendar and contacts server", QStringLiteral("calendar-contacts-server.mmd"), 14, 11},
        // 42 tables, 76 lines; a ticket, department, help topic, queue, form, FAQ category and thread entry
        // inside a parent; access, team members, form values and file chunks keyed on two columns that are
        // foreign keys; a department naming two mail boxes; a user and its default e-mail naming each other.
        {"help desk", QStringLiteral("help-desk.mmd"), 42, 76},
    };
    return list;
}

// Samples added once the blind samples were in use: measured only, never tuned on nor looked into.
inline const QList<Sample>& lateSamples()
{
    static const QList<Sample> list = {
        // 21 tables keyed on text; session attributes, subscriptions and watches naming a session by (sid,
        // authenticated), node changes a changeset by (repos, rev); a ticket naming its component, version
        // and milestone by name; ticket changes keyed on three columns; tables that join nothing.
        {"ticket and wiki system", QStringLiteral("ticket-wiki.mmd"), 21, 9},
        // 25 tables labelled with verbs; seven link tables each naming a book and one other table; a
        // book's comment one to one; tables that join nothing.
        {"e-book library", QStringLiteral("ebook-library-verbs.mmd"), 25, 20},
        // 38 tables; a collection inside a parent collection; notes and attachments naming two items,
        // base field mappings two fields; item creators keyed on four columns, three of them foreign
        // keys; names in camel case; front matter.
        {"reference manager", QStringLiteral("reference-manager.mmd"), 38, 44},
        // 29 tables; a bug naming three users; dependencies and duplicates naming two bugs, watches two
        // users, group maps and flag types two groups; a field definition naming itself twice; tables
        // without a primary key.
        {"bug tracker", QStringLiteral("bug-tracker.mmd"), 29, 53},
        // 24 tables; users of 86 columns naming a group twice and a referrer, groups of 63; a forum inside
        // a parent naming its last thread, a thread its first post; a post replying to a post; a private
        // message naming three users; read markers keyed on two foreign keys.
        {"bulletin board", QStringLiteral("bulletin-board.mmd"), 24, 53},
    };
    return list;
}

// Samples of our own, written for this list from schemas like those people keep: measured only, like the
// late ones; the staff directory is the one the loops round a table were mended on, the accounting system
// the one the last search off other pairs' lines was weighed on (its bends and its states).
inline const QList<Sample>& ownSamples()
{
    static const QList<Sample> list = {
        // 10 tables; products of 59 columns naming three other products, customers of 56 naming two other
        // customers, employees of 41 two employees; sales facts of 48 columns naming two dates, two stores
        // and two employees; inventory snapshots keyed on three foreign keys.
        {"retail warehouse", QStringLiteral("own-retail-warehouse.mmd"), 10, 30},
        // 16 tables; shifts keyed on three columns and a swap naming two shifts by three columns each; an
        // appointment naming three staff and two rooms; room bookings keyed on three columns.
        {"clinic scheduling", QStringLiteral("own-clinic-scheduling.mmd"), 16, 32},
        // 39 tables labelled with verbs; accounts, cost centres and companies inside a parent; products and
        // fixed assets naming two accounts, exchange rates two currencies.
        {"accounting system", QStringLiteral("own-accounting-verbs.mmd"), 39, 89},
        // 7 tables; a person naming five other people; a review and a handover each naming two people.
        {"small staffing schema", QStringLiteral("own-small-self.mmd"), 7, 14},
        // 10 tables; seven trees beside each other, a category naming two categories; a product naming two.
        {"category trees", QStringLiteral("own-category-trees.mmd"), 10, 19},
        // A table of 26 rows naming itself 24 times, with two small tables beside it that name it.
        {"staff directory", QStringLiteral("own-self-loops.mmd"), 3, 26},
        // A category naming itself 8 times inside a catalog, with two tables that name it.
        {"catalog categories", QStringLiteral("own-category-loops.mmd"), 4, 11},
        // A person naming itself 40 times inside a household, with two tables that name it.
        {"family register", QStringLiteral("own-person-loops.mmd"), 4, 43},
    };
    return list;
}

// Samples of our own written after the router was last tuned: measured only, never tuned on nor looked
// into by whoever tunes it; what was tuned on the accounting system is checked on them.
inline const QList<Sample>& heldBackSamples()
{
    static const QList<Sample> list = {
        // 34 tables labelled with verbs; a location, a product group and an employee inside a parent of
        // their kind; a transfer naming two warehouses, a movement two locations; keys of three columns.
        {"warehouse management", QStringLiteral("own2-warehouse-verbs.mmd"), 34, 69},
        // 27 tables; exams keyed on three columns, named by three by task results and defects; a coupling
        // naming two units; a component, a work order and a technician each naming one of their kind.
        {"train maintenance depot", QStringLiteral("own2-rail-depot.mmd"), 27, 52},
        // A contract of 67 rows naming itself ten times, with three small tables beside it that name it.
        {"contract register", QStringLiteral("own2-contract-loops.mmd"), 4, 13},
        // 20 tables labelled partly with columns, partly with verbs; a listing of 92 columns; a tenancy's
        // deposit one to one; five tables that join nothing.
        {"letting agency", QStringLiteral("own2-letting-agency.mmd"), 20, 22},
    };
    return list;
}

inline const QList<Sample>& allSamples()
{
    static const QList<Sample> list = samples() + heldOutSamples() + checkSamples() + freshSamples() +
                                      unseenSamples() + untouchedSamples() + reserveSamples() +
                                      blindSamples() + lateSamples() + ownSamples() + heldBackSamples();
    return list;
}

inline QString samplePath(const QString& file)
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/exchange/samples/") + file;
}

// The diagram as the scene holds it after loading: what an export starts from (edges without labels).
inline QJsonObject throughScene(const QJsonObject& diagram)
{
    ERScene scene;
    if (!scene.loadFromJson(diagram))
        return QJsonObject();
    return scene.toJson();
}

// The sample imported, loaded into a scene and exported again as Mermaid text; empty when the import fails.
inline QString exportedSample(const QString& file)
{
    const QJsonObject diagram = mermaidFileToDiagramJson(samplePath(file), nullptr);
    return diagram.isEmpty() ? QString() : diagramJsonToMermaid(throughScene(diagram));
}

inline QHash<QString, QJsonObject> entitiesById(const QJsonObject& diagram)
{
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue& v : diagram.value(QLatin1String("entities")).toArray())
        byId.insert(v.toObject().value(QLatin1String("id")).toString(), v.toObject());
    return byId;
}

// The names of the rows of `entity` that carry `edgeId`, in row order.
inline QStringList linkedRows(const QJsonObject& entity, const QString& edgeId)
{
    QStringList names;
    for (const QJsonValue& v : entity.value(QLatin1String("attributes")).toArray()) {
        if (v.toObject().value(QLatin1String("fkEdgeId")).toString() == edgeId)
            names.append(v.toObject().value(QLatin1String("name")).toString());
    }
    return names;
}

// Each relationship as "parent -> child [rows]", sorted: the links of a diagram whatever its ids.
inline QStringList relationshipLinks(const QJsonObject& diagram)
{
    const QHash<QString, QJsonObject> byId = entitiesById(diagram);
    QStringList links;
    for (const QJsonValue& v : diagram.value(QLatin1String("edges")).toArray()) {
        const QJsonObject edge = v.toObject();
        const QJsonObject from = byId.value(edge.value(QLatin1String("from")).toString());
        const QJsonObject to = byId.value(edge.value(QLatin1String("to")).toString());
        links.append(from.value(QLatin1String("title")).toString() + QLatin1String(" -> ") +
                     to.value(QLatin1String("title")).toString() + QLatin1String(" [") +
                     linkedRows(to, edge.value(QLatin1String("id")).toString()).join(QLatin1String(", ")) +
                     QLatin1Char(']'));
    }
    links.sort();
    return links;
}

// The rows that name an edge.
inline int linkedRowCount(const QJsonObject& diagram)
{
    int count = 0;
    for (const QJsonValue& v : diagram.value(QLatin1String("entities")).toArray()) {
        for (const QJsonValue& r : v.toObject().value(QLatin1String("attributes")).toArray())
            count += r.toObject().value(QLatin1String("fkEdgeId")).toString().isEmpty() ? 0 : 1;
    }
    return count;
}

// Lines between one pair of tables that link no row, or a row that another of them links too, as
// "child.row" or "child: no row": empty when parallel lines take distinct foreign-key rows.
inline QStringList parallelLinesSharingRows(const QJsonObject& diagram)
{
    const QHash<QString, QJsonObject> byId = entitiesById(diagram);
    QHash<QString, QList<QStringList>> parallel; // pair of entity ids to the rows of each line
    for (const QJsonValue& v : diagram.value(QLatin1String("edges")).toArray()) {
        const QJsonObject edge = v.toObject();
        const QString to = edge.value(QLatin1String("to")).toString();
        const QString child = byId.value(to).value(QLatin1String("title")).toString();
        QStringList rows = linkedRows(byId.value(to), edge.value(QLatin1String("id")).toString());
        for (QString& row : rows)
            row.prepend(child + QLatin1Char('.'));
        if (rows.isEmpty())
            rows.append(child + QLatin1String(": no row"));
        QStringList ends{edge.value(QLatin1String("from")).toString(), to};
        ends.sort();
        parallel[ends.join(QLatin1Char(' '))].append(rows);
    }
    QStringList faults;
    for (const QList<QStringList>& lines : std::as_const(parallel)) {
        if (lines.size() < 2)
            continue;
        QSet<QString> seen;
        for (const QStringList& rows : lines) {
            for (const QString& row : rows) {
                if (row.endsWith(QLatin1String(": no row")) || seen.contains(row))
                    faults.append(row);
                seen.insert(row);
            }
        }
    }
    faults.sort();
    return faults;
}

// The sample's text with every relationship text replaced by `label` (a verb, or "\"\"" for none), as
// files written by hand label their lines.
inline QString relabelledSample(const QString& file, const QString& label)
{
    QFile f(samplePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QRegularExpression(QStringLiteral(": \"[^\"]*\"")), QStringLiteral(": ") + label);
    return text;
}

// The rows of a test that reads each sample of `list` with each relationship's label replaced: by a verb,
// and by no text, as real Mermaid files label their lines.
inline void addRelabelledRows(const QList<Sample>& list = samples())
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("relationships");
    QTest::addColumn<QString>("label");
    for (const Sample& s : list) {
        QTest::addRow("%s, verb", s.name) << s.file << s.relationships << QStringLiteral("has");
        QTest::addRow("%s, no text", s.name) << s.file << s.relationships << QStringLiteral("\"\"");
    }
}

} // namespace sample_schemas
