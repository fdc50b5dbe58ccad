// The list-window routines: the busy state never outlives its action, the
// question before unsaved edits can stop the navigation, the term checks,
// the class-list reload and the family's warnings.
#include "StudentsDb.h"

#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QToolButton>
#include <stdexcept>

namespace list_window_test {

using studentstest::Boxes;

// A list window over made-up classes: each class loads two rows.
class TestList : public ListWindow {
public:
    // Columns count from 1 in the order they are added, so Stt is column 1 and MaL column 2.
    // setColSaved(2) makes edits of MaL count as unsaved; the last test relies on Stt staying out
    // of that.
    TestList()
    {
        button = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu"), QStringLiteral("Lưu"), [] {});
        Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        Grid->AddColumn(QStringLiteral("MaL"), QStringLiteral("Lớp"), bmSheet::AlignLeft, 80, true, bmSheet::KindText);
        Grid->setColSaved(2);
        connectGrid();
    }
    // Appends two rows and clears nothing, so a reload over two classes gives 2 x 2 = 4 rows if
    // the grid was emptied first. Column 1 takes the row number, column 2 the class.
    void LoadData(const QString &maL) override
    {
        for (int i = 0; i < 2; ++i) {
            const int r = Grid->AddRow();
            Grid->SetCell(r, 1, QString::number(r));
            Grid->SetCell(r, 2, maL);
        }
    }
    // The button takes the value mayEdit has at the moment of the call, so its state tells a test
    // whether the rights were applied again or a plain enable was left standing.
    void SetRight() override
    {
        ++rightsApplied;
        button->setEnabled(mayEdit);
    }
    // Counts the call before deciding the result, so saves == 0 proves that no save was even
    // tried.
    bool Save() override
    {
        ++saves;
        if (saveThrows)
            throw std::runtime_error("save failed");
        return saveWorks;
    }
    QToolButton *button = nullptr;
    bool mayEdit = false;
    bool saveWorks = true;
    bool saveThrows = false;
    int saves = 0;
    int rightsApplied = 0;
};

TEST(ListWindowFamily, BusyEndsWithTheActionWhateverEndsIt)
{
    Boxes boxes;
    TestList w;
    // This busy state gets no matching SetBusy(false). The guard's end below must still bring the
    // window back to idle, so busy is a state and not a nesting count.
    w.SetBusy(true);
    EXPECT_FALSE(w.button->isEnabled());
    w.mayEdit = true;
    try {
        ListWindow::Busy busy(&w);
        EXPECT_FALSE(w.button->isEnabled());
        EXPECT_TRUE(modMessage::isWaitingShown());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        // Unwinding destroys the guard before the handler runs, so the checks after the catch
        // already see the idle window.
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(w.button->isEnabled());
    EXPECT_FALSE(modMessage::isWaitingShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Idle applies the rights again, over the blanket enable.
    w.mayEdit = false;
    {
        ListWindow::Busy busy(&w);
    }
    EXPECT_FALSE(w.button->isEnabled());
}

TEST(ListWindowFamily, UnsavedEditsAskAndARefusedSaveKeepsTheWindow)
{
    Boxes boxes;
    TestList w;
    EXPECT_TRUE(w.TestSave());
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A cell of the saved column changed since the load.
    w.Grid->MarkLoaded();
    w.Grid->AddRow();
    w.Grid->setCellText(1, 2, QStringLiteral("C23CNT01"));
    EXPECT_TRUE(w.DaSua());
    // No to the question lets the navigation go on: TestSave returns true without calling Save.
    boxes.answer = false;
    EXPECT_TRUE(w.TestSave());
    EXPECT_EQ(w.saves, 0);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?"));

    boxes.answer = true;
    w.saveWorks = false;
    EXPECT_FALSE(w.TestSave());
    // A QCloseEvent starts out accepted, so a refused one proves that the window ignored it. The
    // grid keeps its columns here, while the accepted close below leaves it with none.
    QCloseEvent refused;
    QCoreApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_GT(w.Grid->Cols(), 0);

    w.saveWorks = true;
    QCloseEvent accepted;
    QCoreApplication::sendEvent(&w, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_EQ(w.Grid->Cols(), 0);
}

TEST(ListWindowFamily, TermAndYearChecks)
{
    Boxes boxes;
    bmTxCombo hocky, namhoc;
    hocky.AddItem(QStringLiteral("2023 - 2024"), -1, false, -1, QStringLiteral("23"));
    hocky.AddItem(QStringLiteral("- Học kỳ 1"), -1, false, -1, QStringLiteral("231"));
    namhoc.AddItem(QStringLiteral("2023 - 2024"), -1, false, -1, QStringLiteral("23"));
    struct Case {
        int item;
        bool ok;
        QString message;
        int after;
    };
    // Item 0 is the school year heading: picking it is refused and also resets the selection to
    // -1. An empty message stands for no box, since value(0) of an empty list is an empty string.
    const Case cases[] = {
        {-1, false, QStringLiteral("Chưa chọn học kỳ."), -1},
        {0, false, QStringLiteral("Cần phải chọn học kỳ."), -1},
        {1, true, QString(), 1},
    };
    for (const Case &k : cases) {
        boxes.texts.clear();
        hocky.setListIndex(k.item);
        EXPECT_EQ(listwin::KiemtraHocky(&hocky), k.ok) << k.item;
        EXPECT_EQ(boxes.texts.value(0), k.message) << k.item;
        EXPECT_EQ(hocky.ListIndex(), k.after) << k.item;
    }
    namhoc.setListIndex(-1);
    boxes.texts.clear();
    EXPECT_FALSE(listwin::KiemtraNamhoc(&namhoc));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Chưa chọn năm học."));
    namhoc.setListIndex(0);
    EXPECT_TRUE(listwin::KiemtraNamhoc(&namhoc));
}

TEST(ListWindowFamily, ReloadOfTheClassListAndTheFamilyWarnings)
{
    Boxes boxes;
    TestList w;
    w.DSLop = {QStringLiteral("C23CNT01"), QStringLiteral("C23CNT02")};
    w.LoadAll();
    ASSERT_EQ(w.Grid->Rows(), 4);
    EXPECT_EQ(w.Grid->CellText(3, 2), QStringLiteral("C23CNT02"));
    // The second reload must replace the rows, giving 4 and not 8, and take the mark off the
    // caption.
    w.Grid->setColCaption(2, QStringLiteral("Lớp (*)"));
    w.LoadAll();
    EXPECT_EQ(w.Grid->Rows(), 4);
    EXPECT_EQ(w.Grid->ColCaption(2), QStringLiteral("Lớp"));

    w.MoLocCot(1);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Nhắp chọn một hàng bất kỳ tại cột cần lọc dữ liệu\r\n"
                                                   "(hoặc) Nhắp chuột phải vào tiêu đề cột."));
    w.Grid->ClearRows();
    boxes.texts.clear();
    w.cmdPrint_Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Không có dữ liệu để in."));
    // A change in the grid's saved cells, typed or filled in code, marks the
    // window changed; a cell back to what it was loaded with does not.
    w.LoadAll();
    w.Grid->MarkLoaded();
    EXPECT_FALSE(w.DaSua());
    w.Grid->setCellText(1, 2, QStringLiteral("C23CNT09"));
    EXPECT_TRUE(w.DaSua());
    // The comparison is with the loaded value, not a flag set by the first edit, so writing the
    // old class back clears the changed state.
    w.Grid->setCellText(1, 2, QStringLiteral("C23CNT01"));
    EXPECT_FALSE(w.DaSua());
    w.Grid->setCellText(1, 1, QStringLiteral("x"));
    EXPECT_FALSE(w.DaSua()) << "a column the save does not write";
}

} // namespace list_window_test
