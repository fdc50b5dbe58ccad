#pragma once
// A small institution for the curriculum tests: the major CABC (7 terms,
// specialisations A1 and A2) with its frame and two elective groups, the
// major CXYZ, the classes C15ABC01, C15ABC02, C14ABC01 and C15XYZ01, and a
// staff account holding the curriculum rights. Message boxes are answered
// and recorded.
#include "shared/controls/MessageBox.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include <QStringList>

namespace curriculumtest {

struct Boxes {
    QStringList texts;
    bool answer = true;
    controls::MessageHandler previous;
    Boxes();
    ~Boxes();
    bool saw(const QString &part) const;
};

class CurriculumDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;

    // A curriculum row of a frame (owner 4 characters) or class (8 characters).
    void course(const QString &owner, const QString &maHP, const QString &part, const QString &maHK, double credits,
                const QVariant &group = {}, const QVariant &tienquyet = {});
    // One column of a stored curriculum row (Null when missing).
    QVariant field(const QString &owner, const QString &maHP, const QString &part, const QString &column);
    // "MaHP/MaCN=MaHK" of every row of a class or frame, sorted.
    QStringList rows(const QString &owner);
    QStringList groups(const QString &owner);
    // The frame applied to a class as a window showing it as it stands applies it.
    void applyFrame(const QString &cls);

    Boxes boxes;

private:
    QString m_savedKey;
};

} // namespace curriculumtest
