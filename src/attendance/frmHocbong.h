#pragma once
// The scholarship review of the home classes chosen in the class tree, for one
// term (frmHocbongHK) or one school year (frmHocbongNH): choosing the term or
// year recomputes and lists every student's scholarship average with conduct,
// credits, low marks, terms studied, awards and discipline; the staff may save
// a note per student. The window decides nothing and colours nothing.
#include "attendance/modHocbong.h"
#include "results/ClassReviewWindow.h"

#include <QHash>
#include <optional>

class QCheckBox;

class frmHocbong : public ClassReviewWindow {
    Q_OBJECT
public:
    enum class Period { Term, Year };
    frmHocbong(Period period, const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum Column {
        colMaSV = 2,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colRenluyen,
        colTCDangky,
        colTCMoi,
        colDTBHB,
        colXeploai,
        colSoHPDuoi5,
        colDSHPDuoi5,
        colSoThiDuoi5,
        colDSThiDuoi5,
        colSoKy,
        colKhenthuong,
        colKyluat,
        colLop,
        colGhichu
    };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;

    // The chooser's Click and the refresh button.
    void ChonKy();
    // Shows or hides the two course lists.
    void chkChitiet_Click();

    bmTxCombo *chooser() const { return m_period == Period::Year ? cboNamhoc : cboHocky; }
    QString code() const { return m_code; }

    QCheckBox *chkChitiet = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    bool checkChoice();
    void updateButtons();

    Period m_period;
    QString m_title;
    QString m_code;
    // The classes' rows read together for a load, taken class by class.
    QHash<QString, QVector<scholarship::Row>> m_loaded;
    // The classes' names read together for a load (by upper-case code).
    std::optional<QHash<QString, QString>> m_names;
};
