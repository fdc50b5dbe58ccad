#pragma once
#include "gen/Rng.h"

#include <QString>

// Vietnamese people and places for the generated institution.
namespace gen::names {

struct Person {
    QString holot; // family and middle names
    QString ten;   // given name
    int gender = 0; // 0 male, 1 female
    QString ethnic; // Dantoc code
};

// A person of the given gender (0 male, 1 female); about one in two hundred,
// and every highlander, is of a Central Highlands people whose names often
// hold an apostrophe (H'Hen Niê); their gender comes with the name.
Person person(Rng &r, int gender, bool highlander = false);
// A family name alone (for parents, who share the student's father's name).
QString familyName(Rng &r);
QString middleAndGiven(Rng &r, int gender);

struct Place {
    QString province;
    QString district;
    QString commune;
};
Place place(Rng &r);
// A place in the Central Highlands (for the peoples who live there).
Place highlandPlace(Rng &r);
// "Xã ..., Huyện ..., Tỉnh ..." style address with a house number or hamlet.
QString address(Rng &r, const Place &p);
QString provinceName(const Place &p);

QString occupation(Rng &r);
QString phone(Rng &r);
// Unaccented lower-case form of a name, for e-mail addresses.
QString ascii(const QString &s);

} // namespace gen::names
