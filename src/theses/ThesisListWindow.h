#pragma once
// What the thesis topics and defence committees windows share: one master's
// class kept for the window's life, the button bar, the student and topic
// columns, the teacher list laid over the teacher cells with pasted names
// turned into codes, the edit right and the print titles.
#include "shared/ListWindow.h"
#include "theses/TeacherCells.h"
#include "theses/modLuanvan.h"

class bmTxCombo;

class ThesisListWindow : public ListWindow {
    Q_OBJECT
public:
    // The student and topic columns both grids begin with.
    enum Column { colStt = 1, colMaSV, colMaso, colHolot, colTen, colNgaysinh, colQDDetai, colNgayQDDetai, colTenDetai,
                  colTenDetaiEN, colGVHD };

    QString classCode() const { return m_maL; }
    // The edit right: saving, pasting and editing the grid.
    void SetRight() override;
    // The teacher chosen in the list laid over a teacher cell.
    void cboGV_Click();

    bmTxCombo *cboGV = nullptr;
    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr,
                *cmdRefresh = nullptr, *cmdPaste = nullptr;

protected:
    // tag: the window's name in the activity log; right: its edit right;
    // title: the first line of its printed list.
    ThesisListWindow(const QString &formName, const QString &maL, const QString &tag, const QString &right, const QString &title,
                     QWidget *parent);

    // The teachers the window offers (cboGV), as read then: a save compares those chosen.
    const persons::Loaded &offeredTeachers() const { return m_teachers; }

    // Save, Excel, Print, Sort, Filter, Refresh and Paste, in that order.
    void addListButtons();
    // Columns 1 to 11; the topic columns are typed in (the topics window) or
    // read-only context shown on demand.
    void addStudentColumns(bool topicsEditable);
    // Appends a row with the student and topic columns filled.
    int addStudentRow(const modLuanvan::Detai &d);
    // After the rows are added: the grid's baseline, and the students the
    // rows are as read with them.
    void markLoaded();
    // The teacher list, read once for the window's life.
    void loadTeachers();
    // The columns whose cells name a teacher.
    virtual QList<int> teacherColumns() const = 0;
    // The right holds where a save runs, not only on the buttons.
    bool mayWrite() const;
    // Makes the cell current and shows that its date is refused, naming the row's student.
    void refuseDate(int row, int col);
    // How a message names the row's student: name and number.
    QString studentName(int row) const;
    // Ties the saved columns to their fields (after the columns are built).
    void bindFields(const QVector<gridsave::GridRows::Field> &fields);
    // The dates of the rows' cells in these columns are read before anything
    // is written; the first refused is shown. False then.
    bool datesRead(const QVector<gridsave::Row> &rows, const QList<int> &cols);

    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    void BeforePaste() override;
    void AfterPaste() override;

    QString m_maL, m_tag;

private:
    QString m_right, m_title;
    teachercells::PastedTeachers m_pasted;
    persons::Loaded m_persons; // the rows added since the last load's end
    persons::Loaded m_teachers; // the teachers cboGV offers, as read then
};
