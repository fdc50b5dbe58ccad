#pragma once
// A workbook of the spreadsheet library, which writes only to a file name:
// the library makes it in a scratch folder of the temporary folder (its own
// temporary files too; a kill's scratch folder goes at the next one), and the finished file then replaces the target
// through the shared write, so a failure never spoils the target. A failure
// of the scratch folder (a full temporary folder) is told in the user's
// words, naming both folders.
#include "shared/FileWrite.h"

#include <QByteArray>
#include <QString>

struct lxw_workbook;

class ScratchWorkbook {
public:
    explicit ScratchWorkbook(const QString &target);
    ~ScratchWorkbook();
    ScratchWorkbook(const ScratchWorkbook &) = delete;
    ScratchWorkbook &operator=(const ScratchWorkbook &) = delete;

    // The workbook to fill; nullptr when none could be begun (close() then says why).
    lxw_workbook *book() const { return m_book; }
    // Ends the workbook and puts it in the target's place.
    filewrite::Written close();

private:
    QString scratchFailure(int errorNumber, int libraryError) const;

    QString m_target;
    filewrite::ScratchFolder m_scratch;
    QByteArray m_folder; // the library keeps the pointer to its temporary folder
    lxw_workbook *m_book = nullptr;
    int m_openError = 0;
};
