#pragma once
#include <QString>
#include <QVector>

// Fixed facts of the generated institution: units, courses, majors and the rows
// of the lookup catalogues. Everything that depends on the number of students
// is planned from these (Plan.cpp).
namespace gen::data {

struct UnitDef {
    const char *code;
    const char *name;
    const char *parent; // "0" for a top-level unit
    int teaching;       // Donvi.Daotao
};
const QVector<UnitDef> &units();

enum CourseFlag { Plain = 0, Condition = 1, Project = 2, Lab = 4 };

struct CourseDef {
    const char *code;
    const char *dept;
    const char *name;
    const char *nameEN;
    int credits;
    int flags;
};
// Every course; general courses first, then the courses of each department in
// the order their majors' curricula take them.
const QVector<CourseDef> &courses();

// How the general block of a curriculum is chosen.
enum class Track { Engineering, Economics, Languages, Law, Master };

struct MajorDef {
    const char *code;      // MaNG
    const char *name;
    const char *nameEN;
    const char *shortName; // in class names: DH20CNTT01
    const char *primary;   // department whose courses make the major
    const char *secondary; // department lending a few courses ("" for none)
    Track track;
    int terms;             // Nganhhoc.SoHK
    double weight;         // share of the intake's classes
    double female;         // share of women among its students
};
const QVector<MajorDef> &majors();

// One row of a small catalogue: code, name, then up to two more values.
struct Row {
    const char *code;
    const char *name;
    const char *a = nullptr;
    const char *b = nullptr;
};
struct Catalogue {
    const char *table;
    const char *columns; // the column list of its INSERT
    QVector<Row> rows;
};
// The lookup catalogues in insertion order.
const QVector<Catalogue> &catalogues();

} // namespace gen::data
