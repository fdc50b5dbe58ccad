#pragma once
// The term review of academic standing for the home classes chosen in the
// class tree: choosing a term recomputes every student's averages, credits and
// verdict through the grade engine, then lists them with conduct, credits,
// discipline, tuition owed and a note the staff may save.
#include "grades/StudentRecord.h"
#include "results/ClassReviewWindow.h"
#include "results/Roster.h"

#include <QHash>
#include <QMap>
#include <optional>

class frmXetHocvu : public ClassReviewWindow {
    Q_OBJECT
public:
    frmXetHocvu(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum Column {
        colMaSV = 2,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colRenluyen,
        colTCDangky,
        colTCMoi,
        colDTB,
        colDTBTL,
        colTCTL,
        colXHnam,
        colXHhoc,
        colSttHK,
        colKyluat,
        colSoKyluat,
        colHocphi,
        colKQ,
        colGhichuKQ,
        colLop,
        colGhichu
    };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;

    // The term chooser's Click, the refresh button and the scale switch.
    void XetHocvu();
    // Hands the rows the filters left shown, not the highlighted ones.
    void cmdDSchon_Click() override;

    QString termCode() const { return m_maHK; }

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    // What the list shows beside the records, read once for the classes
    // of a load: students, class names, the term's stored figures,
    // discipline measures and tuition owed.
    struct ClassData {
        QHash<QString, QVector<results::Student>> students; // by upper-case class
        QHash<QString, QString> names;                     // by upper-case class
        QHash<QString, QVector<QVariant>> summary;        // by student code
        QHash<QString, QString> measures;                 // by upper-case student code
        QMap<QString, qint64> owed;                       // by upper-case student code
    };
    ClassData readClasses(const QStringList &classes) const;
    void updateTermButtons();

    QString m_title;
    QString m_maHK;
    // The records the review just read, listed without reading them again.
    QVector<grades::StudentRecord> m_reviewed;
    bool m_haveReviewed = false;
    std::optional<ClassData> m_classData;
};
