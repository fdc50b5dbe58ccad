#include "shared/Application.h"

#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/db/DbError.h"

#include <QFontMetrics>
#include <QLocale>

#include <ctime>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The PDF writer compresses each page through two 10 MB buffers taken and
// freed per page. With glibc's sliding thresholds they come from the top of
// the heap and every free hands them back to the system, so each page pays
// for mapping and faulting them in again (a third of a long print run).
// Large buffers stay in the heap, and up to 64 MB of it stays mapped.
void keepLargeBuffers()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

// With TZ unset, glibc checks the zone file again on every local-time
// conversion (a stat per date Qt or the PostgreSQL driver converts: most of
// a stored date's cost). Naming the same file keeps the same zone, read once;
// a zone changed while the program runs is seen at its next start. Qt treats
// this value as the system zone.
void keepTimeZone()
{
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
#endif
}

} // namespace

CadApplication::CadApplication(int &argc, char **argv) : QApplication((keepTimeZone(), argc), argv)
{
    keepLargeBuffers();
    setApplicationName(QStringLiteral("Cadmostel"));
    setOrganizationName(QStringLiteral("Cadmostel"));
    applyRegionalSettings();
    // The font database and the font every window writes in are loaded once
    // here, where the sign-in window would load them, not by whichever
    // window first shows text.
    QFontMetrics(font()).height();
}

bool CadApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError &e) {
        reportError(e.text());
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

void CadApplication::reportError(const QString &text)
{
    // Through the program's message box, which tests and tools can answer.
    controls::uniMsg(QStringLiteral("Lỗi xảy ra: ") + text, gTieude.isEmpty() ? QStringLiteral("Cadmostel") : gTieude,
                     controls::MsgIconStop);
}

void CadApplication::applyRegionalSettings()
{
    // English (United States) formats give "." decimals and "," thousands;
    // dates are always written with an explicit dd/MM/yyyy format.
    QLocale loc(QLocale::English, QLocale::UnitedStates);
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(loc);
}
