#pragma once
// Pictures of windows taken by cadmostel-shot on the institution
// cadmostel-gen generates (once per test program), signed in as its
// administrator. The pictures are written into the folder named by
// CAD_SHOT_OUT when it is set (to look at them), else into a temporary folder.
#include "shared/db/Connection.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <string>

namespace testkit {

class ShotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The generated workstation folder.
    static QString home();
    // One value of a query on the generated database.
    QString pick(const QString &sql, const db::Params &params = {});
    // Every value of the first column of a query on the generated database.
    QStringList picks(const QString &sql, const db::Params &params = {});
    // The generated term under way: the last with sections.
    QString currentTerm() { return pick(QStringLiteral("SELECT MAX(MaHK) FROM LopHP")); }
    // Pictures one window; returns what went wrong, "" when the picture is
    // there. A picture is refused when it is blank, when the window raised a
    // critical message while loading, or when a text of `shows` (each read
    // from the data by the test) is not among the texts the window shows.
    std::string shoot(const QString &window, const QString &out, const QStringList &args = {}, const QStringList &shows = {});
    // The texts the last picture's window showed, one a line.
    QString shownTexts() const { return m_texts; }

    db::Connection m_db;
    QString m_out;
    QString m_texts;
};

} // namespace testkit
