#pragma once
#include "vlxmsg/Export.h"

#include <QString>

// Records the system's default printer when created, can make another printer
// the default, and tries to restore the recorded one when destroyed. Not meant
// for programs outside the library; exported for its tests.
class VLXMSG_EXPORT cSetDfltPrinter {
public:
    cSetDfltPrinter();
    ~cSetDfltPrinter();
    cSetDfltPrinter(const cSetDfltPrinter &) = delete;
    cSetDfltPrinter &operator=(const cSetDfltPrinter &) = delete;

    QString CurrentPrinterDevName() const { return m_current; }
    QString InititialPrinterDevName() const { return m_initial; }
    // True when the printer is now the default (or already was, as far as this
    // object knows); false when the system refuses or the printer is unknown.
    bool SetPrinterAsDefault(const QString &name);

    // The printer the library's own printing would use (empty: the default).
    static QString libraryPrinter();

private:
    QString m_current, m_initial;
};
