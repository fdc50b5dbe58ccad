#pragma once
#include "shared/db/Connection.h"

#include <QString>
#include <QStringList>

// Quoted code lists ("'','C12ABC01','C12ABC02'") are how windows hand lists of
// codes to each other. Inside SQL they are always bound values.
namespace db::codelist {

// The codes of a quoted list, in order, without the leading empty code.
QStringList parse(const QString &quoted);
// The quoted form of codes: "''" then ",'code'" for each.
QString make(const QStringList &codes);
// Appends one code to a quoted list (an empty list starts as "''").
QString add(const QString &quoted, const QString &code);
// "column IN (?,?,...)" with the codes appended to params; "1=0" for no codes.
QString in(const Connection &c, const QString &column, const QStringList &codes, Params &params);
QString in(const Connection &c, const QString &column, const QString &quoted, Params &params);
// The same for a code column, with the codes bound as one value: the text
// of the statement is one whatever their number, so its prepared form is
// used again, and PostgreSQL estimates no long list of constants one by one
// (a list of a hundred codes can cost it more than the query itself).
QString inOne(const Connection &c, const QString &column, const QStringList &codes, Params &params);
// The negation: "column NOT IN (...)"; "1=1" for no codes.
QString notIn(const Connection &c, const QString &column, const QStringList &codes, Params &params);

} // namespace db::codelist
