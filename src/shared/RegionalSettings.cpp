#include "shared/Application.h"
#include "shared/modSysDate.h"

// Changing the user's system-wide locale at every sign-in would affect every
// other program; the program applies its formats to itself instead.
namespace modSysDate {

bool SetWinShortDate()
{
    CadApplication::applyRegionalSettings();
    return true;
}

bool SetWinDecimal()
{
    CadApplication::applyRegionalSettings();
    return true;
}

bool SetWinThousand()
{
    CadApplication::applyRegionalSettings();
    return true;
}

} // namespace modSysDate
