// The master's transcripts of a generated class with theses: every table cell
// and closing line the group load prints equals a plain reference that reads
// each value with its own statement, and the PDFs in Vietnamese and English
// read back with the names, the thesis and its committee.
#include "postgraduate/rptBDSinhvienThS.h"

#include "gen/Generator.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using transcripts::Kind;

// What one student's document prints: the course table's cells and the other texts.
struct Printed {
    // Both lists are flat. A course adds nine entries in a row to cells, so two courses give
    // eighteen, and comparing the lists checks the number of rows and their order as well as the
    // values. The texts in lines come from outside the table and are searched one by one.
    QStringList cells, lines;
};

// SetUp fills the database and picks one class. After that print() and reference() each build a
// Printed for a student, the first from the labels of the finished report and the second from
// single queries, and compare() sets them side by side. The two routes share just the connection
// and the class's codes, so a wrong join or grouping in the group load shows up as a difference.
class MasterTranscriptsGenerated : public testkit::DbTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before the connection is used.
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        gen::Options o;
        o.students = 400;
        o.seed = 7;
        gen::fill(conn(), o);
        // The master's class with the most defended theses, in class order.
        m_class = conn()
                      .scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S, Baove B WHERE S.MaSV = B.MaSV GROUP BY S.MaL "
                                             "ORDER BY count(*) DESC, S.MaL LIMIT 1"))
                      .toString();
        // The order by TT matters: compare() pairs the i-th printed document with the i-th code of
        // this list, so the codes must stand in the order in which the report prints the students.
        conn().forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY TT"), {m_class},
                       [&](const QSqlQuery &q) { m_codes << q.value(0).toString(); });
    }

    // Sets up the report for all codes in m_codes and sorts the labels of its detail section into
    // one Printed per student, in the order of the section. No page layout is run, so the captions
    // are whole texts without line breaks from a page.
    template <class Designer>
    QVector<Printed> print(Designer &r)
    {
        modGlobal::LoadDorongcot(r.reportCode);
        r.SetupReport(db::codelist::make(m_codes));
        QVector<Printed> out;
        const report::Section &d = r.detail();
        for (int i = 0; i < d.count(); ++i) {
            const auto *l = dynamic_cast<const report::Label *>(d.at(i));
            if (!l)
                continue;
            // The label with the key TDBC1 marks the start of a student's document and its own
            // caption is not kept. Labels before the first such mark are dropped, because
            // out.last() needs at least one entry.
            if (l->formatKey == QLatin1String("TDBC1"))
                out.append(Printed{});
            else if (out.isEmpty())
                continue;
            else if (l->formatKey == QLatin1String("NDTAB"))
                out.last().cells << l->caption;
            else
                out.last().lines << l->caption;
        }
        return out;
    }

    // Serves the columns that are printed as they are stored. Grades and credits go through
    // conn().scalar() instead, since their callers need the number, or the NULL, before formatting
    // it.
    QString scalarText(const QString &sql, const db::Params &p)
    {
        return db::Value(conn().scalar(sql, p)).toString();
    }

    // The reference of one student, one statement per value, in the steps of the transcripts.
    Printed reference(const QString &maSV, Kind kind)
    {
        Printed p;
        const QString maCNG = scalarText(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {maSV});
        QStringList curriculum;
        // The first eight characters of a student code are its class code, so T23QTK01_001 gives
        // T23QTK01. The curriculum consists of the class's rows under '000' plus those under the
        // student's own MaCNG.
        conn().forEach(QStringLiteral("SELECT MaHP FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?)"), {maSV.left(8), maCNG},
                       [&](const QSqlQuery &q) { curriculum << q.value(0).toString(); });
        // The parameters are positional and must be added in the order of the question marks in
        // the final text: the student first, then what the code list puts in for %1, and last the
        // pass mark of %2.
        db::Params params{maSV};
        QString sql = QStringLiteral("SELECT A.MaHP FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND A.MaSV = ? AND B.MaHP <> '3000' "
                                     "AND %1 %2 ORDER BY A.MaHK, A.MaLHP, A.MaHP");
        const QString in = db::codelist::in(conn(), QStringLiteral("B.MaHP"), curriculum, params);
        if (kind != Kind::StudyRecord) {
            // Outside the study record a course counts when its grade reaches the pass mark or its
            // Loai is 1. The brackets keep the OR from lifting the conditions on student and
            // curriculum. The study record has no such filter and lists failed courses too. Course
            // 3000 is left out in both cases; its grade appears in the closing lines of the
            // graduation transcript.
            sql = sql.arg(in, QStringLiteral("AND (A.DHP >= ? OR A.Loai = 1)"));
            params << modGlobal::GetDiemDat(maSV.left(1));
        } else {
            sql = sql.arg(in, QString());
        }
        QStringList courses;
        conn().forEach(sql, params, [&](const QSqlQuery &q) { courses << q.value(0).toString(); });
        QString previousTerm;
        double total = 0;
        for (int i = 0; i < courses.size(); ++i) {
            const db::Params key{maSV, courses[i]};
            const QString term = scalarText(QStringLiteral("SELECT MaHK FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), key);
            QString termText;
            // The term is shown just on the first course of its run, which works because the
            // courses come sorted by MaHK. The code 231 becomes "1 (23-24)": the third character
            // is the term, the first two are the year. A course without a term gets an empty cell
            // and does not end the run.
            if (!term.isEmpty() && term != previousTerm) {
                previousTerm = term;
                termText = QStringLiteral("%1 (%2-%3)").arg(term.mid(2, 1)).arg(term.left(2).toInt()).arg(term.left(2).toInt() + 1);
            }
            // The credits are those of the class's own curriculum, with the same MaCN condition as
            // above. They also feed the total, which is thus the sum over the courses listed in
            // the table.
            const QVariant credits = conn().scalar(QStringLiteral("SELECT Sotinchi FROM CTDTLop WHERE MaL = ? AND MaHP = ? "
                                                                  "AND (MaCN = '000' OR MaCN = ?)"),
                                                   {maSV.left(8), courses[i], maCNG});
            total += db::Value(credits).toDouble();
            const QVariant dhp = conn().scalar(QStringLiteral("SELECT DHP FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), key);
            // Format 'g' drops needless zeros, so 3 credits print as "3" and 2.5 as "2.5", while
            // the grade has one fixed decimal and 8 prints as "8.0". A NULL grade has to be an
            // empty cell, not "0.0".
            p.cells << QString::number(i + 1) << termText
                    << scalarText(QStringLiteral("SELECT Maso FROM Hocphan WHERE MaHP = ?"), {courses[i]})
                    << scalarText(QStringLiteral("SELECT Hocphan FROM Hocphan WHERE MaHP = ?"), {courses[i]})
                    << QString::number(db::Value(credits).toDouble(), 'g', 7)
                    << (dhp.isNull() ? QString() : QString::number(db::Value(dhp).toDouble(), 'f', 1))
                    << scalarText(QStringLiteral("SELECT DHPChu FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), key)
                    << scalarText(QStringLiteral("SELECT DHPBon FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), key)
                    << scalarText(QStringLiteral("SELECT Ghichu FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), key);
        }
        // This is the figure kept on the student's row. The study record prints it beside the
        // computed total, because its table may hold failed courses and the two sums can differ.
        const QString stored = scalarText(QStringLiteral("SELECT SotinchiTL FROM Sinhvien WHERE MaSV = ?"), {maSV});
        switch (kind) {
        case Kind::Cumulative:
            p.lines << QStringLiteral("Tổng số tín chỉ tích lũy : ") + QString::number(total, 'g', 7);
            break;
        case Kind::StudyRecord:
            p.lines << QStringLiteral("Tổng số tín chỉ đã học : ") + QString::number(total, 'g', 7)
                    << QStringLiteral("Tổng số tín chỉ tích lũy : ") + stored;
            break;
        default: {
            const QVariant dtb = conn().scalar(QStringLiteral("SELECT DTBTL FROM Sinhvien WHERE MaSV = ?"), {maSV});
            p.lines << QStringLiteral("Điểm trung bình chung : ") + (dtb.isNull() ? QString() : QString::number(db::Value(dtb).toDouble(), 'f', 2))
                    << QStringLiteral("Tổng số tín chỉ tích lũy : ") + stored;
            const db::Recordset thesis = conn().query(QStringLiteral("SELECT Loai, DHP FROM Ketqua WHERE MaSV = ? AND MaHP = '3000'"), {maSV});
            QString grade;
            // Loai 1 comes before the grade: such a thesis prints "M" even if DHP holds a number.
            // A thesis without a grade, or no thesis row, leaves the text after the colon empty.
            if (!thesis.Eof())
                grade = thesis.at(0, 0).toInt() == 1 ? QStringLiteral("M")
                        : thesis.at(0, 1).isNull()   ? QString()
                                                     : QString::number(thesis.at(0, 1).toDouble(), 'f', 1);
            p.lines << QStringLiteral("Điểm luận văn : ") + grade
                    << scalarText(QStringLiteral("SELECT TenDetai FROM Sinhvien WHERE MaSV = ?"), {maSV});
            // Sorted by falling attempt number, row 0 is the latest defence. Its date goes into
            // the line below and its number selects the committee; without a defence the line has
            // dots for the date and the committee is asked for with attempt 0.
            const db::Recordset defence =
                conn().query(QStringLiteral("SELECT Lanthu, Ngaybaove FROM Baove WHERE MaSV = ? ORDER BY Lanthu DESC"), {maSV});
            const QString date = defence.Eof() ? QStringLiteral(". . . / . . . / . . .")
                                               : db::Value(defence.at(0, 1)).toDate().toString(QStringLiteral("dd/MM/yyyy"));
            p.lines << QStringLiteral("Bảo vệ ngày %1 tại Hội đồng chấm luận văn gồm :").arg(date);
            const int lan = defence.Eof() ? 0 : defence.at(0, 0).toInt();
            int j = 0;
            conn().forEach(QStringLiteral("SELECT C.Chuctrach, H.MaGV FROM Hoidong H, ChuctrachHD C WHERE H.MaCTHD = C.MaCTHD "
                                          "AND H.MaSV = ? AND H.Lanthu = ? ORDER BY C.TT"),
                           {maSV, lan}, [&](const QSqlQuery &q) {
                               const QString gv = q.value(1).toString();
                               const QString name = scalarText(QStringLiteral("SELECT Holot FROM Giaovien WHERE MaGV = ?"), {gv}) +
                                                    QLatin1Char(' ') + scalarText(QStringLiteral("SELECT Ten FROM Giaovien WHERE MaGV = ?"), {gv});
                               // Each member gives three separate lines, for example "1.", the
                               // role and the name, in the order of C.TT. The name is put together
                               // from two single queries and has no title before it.
                               p.lines << QString::number(++j) + QLatin1Char('.') << q.value(0).toString() << name;
                           });
            break;
        }
        }
        return p;
    }

    // Every printed line of the reference is on the student's page, and the table is cell for cell the same.
    template <class Designer>
    void compare(Kind kind)
    {
        Designer r;
        const QVector<Printed> printed = print(r);
        // The sizes must agree before printed[i] is read below. A failure here ends this
        // comparison only, and the calling test goes on to the next report.
        ASSERT_EQ(printed.size(), m_codes.size());
        for (int i = 0; i < m_codes.size(); ++i) {
            const Printed want = reference(m_codes[i], kind);
            EXPECT_EQ(printed[i].cells, want.cells) << m_codes[i].toStdString() << " " << r.reportCode.toStdString();
            // The check runs from the reference to the page, so headings and other labels on the
            // page need no counterpart. A line matches as a whole or as the end of a label after a
            // blank; the blank keeps it from matching the tail of a longer word.
            for (const QString &line : want.lines) {
                // Member names carry their title abbreviations.
                const bool found = std::any_of(printed[i].lines.cbegin(), printed[i].lines.cend(),
                                               [&](const QString &l) { return l == line || l.endsWith(QLatin1Char(' ') + line); });
                EXPECT_TRUE(found) << line.toStdString() << " for " << m_codes[i].toStdString() << " in "
                                   << printed[i].lines.join(QLatin1Char('|')).toStdString();
            }
        }
    }

    QString m_class;
    QStringList m_codes;
};

TEST_P(MasterTranscriptsGenerated, EveryCellEqualsThePlainReference)
{
    // The query in SetUp does not filter on the class type, so this confirms that the class found
    // is a master's class. It also fails when no defended thesis was generated, as the class code
    // is then empty.
    ASSERT_TRUE(m_class.startsWith(QLatin1Char('T'))) << m_class.toStdString();
    ASSERT_GE(m_codes.size(), 3);
    compare<rptBDSinhvienTNThS>(Kind::Graduation);
    compare<rptBDSinhvienHTThS>(Kind::StudyRecord);
    compare<rptBDSinhvienTLThS>(Kind::Cumulative);
}

TEST_P(MasterTranscriptsGenerated, PdfsReadBackInBothLanguages)
{
    QTemporaryDir dir;
    // A defended student: the thesis title, the date and the chair of the latest attempt.
    const QString maSV = conn().scalar(QStringLiteral("SELECT min(B.MaSV) FROM Baove B, Sinhvien S WHERE B.MaSV = S.MaSV AND S.MaL = ?"),
                                       {m_class}).toString();
    const db::Recordset defence =
        conn().query(QStringLiteral("SELECT Lanthu, Ngaybaove FROM Baove WHERE MaSV = ? ORDER BY Lanthu DESC"), {maSV});
    ASSERT_FALSE(defence.Eof());
    const QDate day = db::Value(defence.at(0, 1)).toDate();
    const QString chair = db::Value(conn().scalar(QStringLiteral("SELECT G.Ten FROM Hoidong H, Giaovien G WHERE H.MaGV = G.MaGV AND "
                                                                 "H.MaSV = ? AND H.Lanthu = ? AND H.MaCTHD = 'CT'"),
                                                  {maSV, defence.at(0, 0)}))
                              .toString();
    const db::Recordset student = conn().query(QStringLiteral("SELECT Holot, Ten, TenDetai, TenDetaiEN FROM Sinhvien WHERE MaSV = ?"), {maSV});
    const QString name = (student.at(0, 0).toString() + QLatin1Char(' ') + student.at(0, 1).toString()).toUpper();
    // With the list cut down to one student, the texts found in the PDFs cannot come from a
    // classmate's pages.
    m_codes = QStringList{maSV};

    // One round per language. The mode is written to Baocao.Ngonngu, titleWord is a fixed text of
    // that language, and titleColumn is the column of the student query above: 2 for TenDetai, 3
    // for TenDetaiEN.
    struct Case {
        int mode;
        const char *titleWord, *dateText;
        int titleColumn;
    } cases[] = {{0, "BẢNG ĐIỂM", "dd/MM/yyyy", 2}, {1, "Student ID", "d MMMM, yyyy", 3}};
    for (const Case &c : cases) {
        // The language has to be stored before the designers below are created; each round builds
        // new ones, so none carries over the mode of the round before.
        for (const char *code : {"BDSVTNTHS", "BDSVHTTHS", "BDSVTLTHS"})
            testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {c.mode, QLatin1String(code)});
        auto read = [&](auto &&designer, const QString &file) {
            modGlobal::LoadDorongcot(designer.reportCode);
            designer.SetupReport(db::codelist::make(m_codes));
            report::exportPdf(report::Layout(designer).run(), dir.filePath(file));
            // One line per text, however the layout breaks the title.
            return testkit::pdfText(dir.filePath(file)).simplified();
        };
        const QString tn = read(rptBDSinhvienTNThS(), QStringLiteral("tn.pdf"));
        const QString ht = read(rptBDSinhvienHTThS(), QStringLiteral("ht.pdf"));
        const QString tl = read(rptBDSinhvienTLThS(), QStringLiteral("tl.pdf"));
        for (const QString &text : {tn, ht, tl}) {
            EXPECT_TRUE(text.contains(name)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.titleWord))) << text.toStdString();
        }
        // The title is simplified like the PDF text, so a line break in either becomes one blank
        // and the two can be compared. Title, date and chair are looked for in the graduation
        // transcript alone, since the reference has no thesis lines for the other two kinds.
        const QString title = student.at(0, c.titleColumn).toString().simplified();
        EXPECT_TRUE(tn.contains(title)) << title.toStdString() << "\n" << tn.toStdString();
        EXPECT_TRUE(tn.contains(day.toString(QLatin1String(c.dateText)))) << tn.toStdString();
        EXPECT_TRUE(tn.contains(chair)) << chair.toStdString();
    }
}

} // namespace

CAD_DB_TEST(MasterTranscriptsGenerated);
