#pragma once
// The data the race cases start from, written on the test process's
// connection before the writers start: one unit, teacher, major and home
// class, students numbered from 1, sections of the term 241, enrolments
// already charged and payments.
#include <QDate>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace racedata {

inline const QString kLop = QStringLiteral("C23CNT01");
inline const QString kTerm = QStringLiteral("241");
inline const QString kLater = QStringLiteral("242");
inline const QString kUnit = QStringLiteral("CNT");
// The cashier account of writer w (its payments may be changed by it alone).
QString cashier(int writer);
// Signs the writer in as that staff account.
void signIn(const QString &user);
// C23CNT01_001 ... for n = 1 ...
QString student(int n);

using Field = std::pair<const char *, QVariant>;
// One row into a table of the test database.
void put(const char *table, std::initializer_list<Field> fields);

// Unit, teacher GV01, major CCNT, class C23CNT01, the accounts "admin" and
// the cashiers of four writers.
void institution();
// Students 1..count of the class.
void students(int count);
// A course unit and its row in the class's curriculum.
void course(const QString &maHP, const QString &name);
// A section of the course in the term: code term + unit + course + serial.
QString section(const QString &maHK, const QString &maHP, int serial, int soluong, qint64 fee = 0);
// A class meeting of the section.
void slot(const QString &maLHP, const QDate &day, int tiet, int sotiet);
// An enrolment charged at payable, nothing allocated yet.
void enrol(const QString &maSV, const QString &maLHP, qint64 payable);
// A pending request.
void request(const QString &maSV, const QString &maLHP);
// A stored tuition payment (item "555") of the account.
void pay(const QString &maSV, const QString &maHK, qint64 lan, qint64 amount, qint64 soCT, const QString &maUser);

// A section of the course in the term graded by a formula (marks CC 20 %,
// GK 30 %, the exam the rest), its grade entry open to "admin", students
// 1..count enrolled and sitting the exam.
QString gradedSection(const QString &maHP, int count);
// The student's marks of the section all set to `mark` and saved as the
// grade entry window saves them; the window's refusal as a DbError.
void enterGrades(const QString &maLHP, const QString &maSV, const QString &mark);
inline const QString kGoneBeforeLoad = QStringLiteral("Sinh viên không có trong danh sách.");

// Counts and values of the test database.
qint64 number(const QString &sql, const QVariantList &params = {});

} // namespace racedata
